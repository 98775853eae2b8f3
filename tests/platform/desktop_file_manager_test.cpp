#include "platform/desktop_file_manager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A file manager on a private bus, as the desktop would offer it.
class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> calls;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { calls.append(uris); }
};

// Catches what would otherwise start the desktop's file opener.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

void waitFor(const std::function<bool()>& condition, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class DesktopFileManagerTest : public testing::Test {
protected:
    QProcess daemon;
    QString address;
    FolderOpener opener;
    const QString item = "/captures/Recordings/Demo 1.kelvoranrecording";

    void SetUp() override
    {
        daemon.start("dbus-daemon", {"--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted());
        waitFor([&] { return daemon.canReadLine(); });
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        QDesktopServices::setUrlHandler("file", &opener, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("file");
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
        daemon.kill();
        daemon.waitForFinished();
    }
};

TEST_F(DesktopFileManagerTest, AsksTheFileManagerToSelectTheItem)
{
    QDBusConnection service = QDBusConnection::connectToBus(address, "service");
    FileManagerService fileManager;
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));

    DesktopFileManager files(QDBusConnection::connectToBus(address, "client"));
    files.showItem(item);
    waitFor([&] { return !fileManager.calls.isEmpty(); });
    ASSERT_EQ(fileManager.calls.size(), 1);
    EXPECT_EQ(fileManager.calls[0], QStringList{"file:///captures/Recordings/Demo%201.kelvoranrecording"});
    QCoreApplication::processEvents();
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(DesktopFileManagerTest, WithoutAFileManagerOpensTheFolder)
{
    const QUrl folder = QUrl::fromLocalFile("/captures/Recordings");

    DesktopFileManager nobodyListening(QDBusConnection::connectToBus(address, "client"));
    nobodyListening.showItem(item);
    waitFor([&] { return !opener.opened.isEmpty(); });
    EXPECT_EQ(opener.opened, QList<QUrl>{folder});

    opener.opened.clear();
    DesktopFileManager noBus(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "unreachable"));
    noBus.showItem(item);
    EXPECT_EQ(opener.opened, QList<QUrl>{folder});
    QDBusConnection::disconnectFromBus("unreachable");
}

TEST_F(DesktopFileManagerTest, SaysWhereTheFileIsWhenNothingCanOpenTheFolder)
{
    // No file manager on the bus and no opener for folders: this process has no desktop.
    QDesktopServices::unsetUrlHandler("file");
    QStringList told;
    DesktopFileManager files(QDBusConnection::connectToBus(address, "client"),
                             [&](const QString& message) { told.append(message); });
    files.showItem(item);
    waitFor([&] { return !told.isEmpty(); });
    EXPECT_EQ(told, QStringList{"No file manager could be opened. The file is in /captures/Recordings."});

    // Where the folder opens, nothing is said.
    told.clear();
    QDesktopServices::setUrlHandler("file", &opener, "open");
    DesktopFileManager noBus(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "unreachable"),
                             [&](const QString& message) { told.append(message); });
    noBus.showItem(item);
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(told.isEmpty());
    QDBusConnection::disconnectFromBus("unreachable");
}

} // namespace

#include "desktop_file_manager_test.moc"
