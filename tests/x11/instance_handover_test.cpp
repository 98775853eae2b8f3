// A second `kelvoran` handing its request to the running one: without touching the display,
// while the running one is stalled or busy, and with a request that is too long.
#include "app/instance_channel.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// Holds the running instance still, as a long scan or a stuck dialog would.
class Stopped {
public:
    explicit Stopped(qint64 pid) : pid_(pid_t(pid)) { ::kill(pid_, SIGSTOP); }
    ~Stopped() { resume(); }
    void resume()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGCONT);
        pid_ = 0;
    }

private:
    pid_t pid_;
};

// Connections nobody accepts, until the socket's queue is full. `why` tells what stopped it
// otherwise.
std::vector<int> fillQueue(const QString& path, QString* why)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    std::vector<int> fds;
    for (int i = 0; i < 1000; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EAGAIN)
                return fds;
            *why = QString::fromLocal8Bit(std::strerror(error));
            break;
        }
        fds.push_back(fd);
    }
    if (why->isEmpty())
        *why = QStringLiteral("1000 connections were queued");
    for (int fd : fds)
        ::close(fd);
    return {};
}

ino_t inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class InstanceHandover : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        ASSERT_TRUE(sandbox.start());
    }

    PrivateDisplay server{QSize(640, 480)};
    Sandbox sandbox{server.name(), {{"captureTarget", "display"}}};
};

TEST_F(InstanceHandover, TheSecondProcessBuildsNoWindowsBeforeHandingOver)
{
    // A process that set up its windows would fail to load this platform and abort.
    QProcessEnvironment env = sandbox.env;
    env.insert("QT_QPA_PLATFORM", "none-such");
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(KELVORAN_BINARY, {"kelvoran://library"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(sandbox.app.state(), QProcess::Running);
}

TEST_F(InstanceHandover, AStalledInstanceKeepsItsSocketAndALaterLaunchSaysItIsBusy)
{
    const ino_t live = inode(sandbox.socket());
    Stopped instance(sandbox.app.processId());
    QString why;
    const std::vector<int> waiting = fillQueue(sandbox.socket(), &why);
    ASSERT_FALSE(waiting.empty()) << "the socket's queue did not fill: " << why.toStdString();

    QString errors;
    EXPECT_EQ(sandbox.request("kelvoran://library", {}, &errors), 1) << "a second instance started";
    EXPECT_TRUE(errors.contains("Kelvoran is busy and did not take your request.")) << errors.toStdString();
    EXPECT_EQ(inode(sandbox.socket()), live) << "the live socket was replaced";

    for (int fd : waiting)
        ::close(fd);
    instance.resume();
    EXPECT_EQ(sandbox.request("kelvoran://library", {}, &errors), 0) << errors.toStdString();
    EXPECT_EQ(sandbox.app.state(), QProcess::Running);
}

TEST_F(InstanceHandover, ARequestToABusyInstanceIsQueuedAndRunsOnce)
{
    QString errors;
    {
        Stopped instance(sandbox.app.processId());
        EXPECT_EQ(sandbox.request("kelvoran://capture?destination=library", {}, &errors), 0);
    }
    EXPECT_TRUE(errors.contains("Kelvoran is busy. Your request is queued and runs when Kelvoran is free."))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains("cannot open")) << errors.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 20000)) << "the queued capture never ran";
    QThread::msleep(500);
    EXPECT_EQ(sandbox.screenshots().size(), 1);
}

TEST_F(InstanceHandover, ATooLongRequestIsRefusedAlikeForwardedAndAtLaunch)
{
    const QString longRequest = "kelvoran://capture?destination=library&note=" + QString(100 * 1024, 'x');
    const QString message =
        QString("Kelvoran cannot open \"%1…\": a request may be at most 8 KB long.").arg(longRequest.left(60));

    QString errors;
    EXPECT_EQ(sandbox.request(longRequest, {}, &errors), 2);
    EXPECT_TRUE(errors.contains(message)) << errors.toStdString();

    // The same request as the first launch of another Kelvoran.
    PrivateDisplay otherServer(QSize(640, 480));
    ASSERT_TRUE(otherServer.ok());
    Sandbox other(otherServer.name(), {{"captureTarget", "display"}});
    ASSERT_TRUE(other.start({longRequest}));
    QString launchErrors;
    ASSERT_TRUE(waitUntil(
        [&] {
            launchErrors += QString::fromUtf8(other.app.readAllStandardError());
            return launchErrors.contains("KB long.");
        },
        10000));
    EXPECT_TRUE(launchErrors.contains(message)) << launchErrors.toStdString();
    QThread::msleep(2000);
    EXPECT_TRUE(other.screenshots().isEmpty()) << "the refused capture ran";
    EXPECT_TRUE(sandbox.screenshots().isEmpty());
}

} // namespace
