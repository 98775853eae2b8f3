#pragma once

#include "platform/file_manager.h"

#include <QDBusConnection>

// Asks the session's file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to
// select the item; when no file manager answers, the folder holding it is opened instead.
class DesktopFileManager final : public FileManager {
public:
    explicit DesktopFileManager(QDBusConnection bus = QDBusConnection::sessionBus());

    void showItem(const QString& path) override;

private:
    QDBusConnection bus_;
};
