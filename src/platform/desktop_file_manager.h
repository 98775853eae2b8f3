#pragma once

#include "platform/file_manager.h"

#include <QDBusConnection>

#include <functional>

// Asks the session's file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to
// select the item; when no file manager answers, the folder holding it is opened instead.
// When even that cannot start, `unreachable` gets a sentence for the user naming the folder.
class DesktopFileManager final : public FileManager {
public:
    using Report = std::function<void(const QString& message)>;

    explicit DesktopFileManager(QDBusConnection bus = QDBusConnection::sessionBus(), Report unreachable = {});

    static QString unreachableMessage(const QString& folder);

    void showItem(const QString& path) override;

private:
    QDBusConnection bus_;
    Report unreachable_;
};
