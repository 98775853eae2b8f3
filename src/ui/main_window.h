#pragma once

#include <QHash>
#include <QMainWindow>

class QLabel;
class QMessageBox;
class QStackedWidget;
class SidebarView;

// The main window: the sidebar, and a detail column that shows a page or an editor with
// the notice banner under it. It shows what it is told; the model decides what that is.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    void showAndRaise();

    SidebarView& sidebar() const { return *sidebar_; }

    // The page widgets by key ("capture", "library", "guides"); the window takes them over.
    void setPage(const QString& key, QWidget* page);
    // Shows the page with `key` whenever no editor is shown.
    void showPage(const QString& key);
    QString shownPage() const { return page_; }
    // A page whose controls must stay where a click aims when a notice comes or goes sets
    // this property to true: the banner's room is kept under it while no notice shows.
    static constexpr char keepsNoticeRoom[] = "keepsNoticeRoom";
    // The current content of the detail column (an editor or a page).
    QWidget* shownContent() const;

    // The editor page of a capture, shown in place of the page until it is replaced
    // or removed (null). The window takes it over and deletes it when it goes.
    void showEditor(QWidget* page);
    QWidget* editorPage() const { return editor_; }
    // The notice banner; empty hides it.
    void showNotice(const QString& text);
    QString shownNotice() const;
    // An alert with "OK"; errorDismissed() follows when the user closes it. Empty closes it.
    void showError(const QString& text);
    QString shownError() const;

signals:
    void shown();
    void errorDismissed();
    void noticeClosed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCurrent();

    SidebarView* sidebar_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QHash<QString, QWidget*> pages_;
    QString page_;
    QWidget* editor_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QMessageBox* alert_ = nullptr;
};
