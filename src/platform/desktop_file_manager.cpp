#include "platform/desktop_file_manager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

DesktopFileManager::DesktopFileManager(QDBusConnection bus, Report unreachable)
    : bus_(std::move(bus)), unreachable_(std::move(unreachable))
{
}

QString DesktopFileManager::unreachableMessage(const QString& folder)
{
    return QStringLiteral("No file manager could be opened. The file is in %1.").arg(QDir::toNativeSeparators(folder));
}

namespace {

void openFolderOf(const QString& path, const DesktopFileManager::Report& unreachable)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Fails when the desktop has no opener at all (no xdg-open): the user should not be left
    // wondering why nothing happened.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && unreachable)
        unreachable(DesktopFileManager::unreachableMessage(folder));
}

} // namespace

void DesktopFileManager::showItem(const QString& path)
{
    if (!bus_.isConnected()) {
        openFolderOf(path, unreachable_);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Asynchronous, so a slow file manager never holds up the window that asked.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path, unreachable = unreachable_](QDBusPendingCallWatcher* done) {
        if (done->isError())
            openFolderOf(path, unreachable);
        done->deleteLater();
    });
}
