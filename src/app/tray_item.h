#pragma once

#include <QObject>
#include <QPointer>

class AppControls;
class AppLifecycle;
class QMenu;
class QSystemTrayIcon;

// The tray item: its menu is rebuilt each time it is about to show, and its icon and tooltip
// follow the model. Without a tray host there is no icon, and the application works the same
// through its main window.
class TrayItem final : public QObject {
    Q_OBJECT
public:
    TrayItem(AppControls* model, AppLifecycle& lifecycle, QObject* parent = nullptr);
    ~TrayItem() override;

    QMenu* menu() const { return menu_; }
    QSystemTrayIcon* icon() const { return icon_; }

private:
    void rebuildMenu();
    void updateLabel();

    QPointer<AppControls> model_;
    AppLifecycle& lifecycle_;
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
};
