// The channel a second Kelvoran process uses to hand its request to the running one.
#include "app/instance_channel.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUrl>

#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class InstanceChannelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
        path = dir.filePath("kelvoran-test.socket");
    }

    // Forwards from another thread while this one serves the channel.
    InstanceChannel::Forwarded forwardAndServe(const QString& request)
    {
        auto answer =
            std::async(std::launch::async, [this, request] { return InstanceChannel::forward(path, request, 3000); });
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            spin(5);
        return answer.get();
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(InstanceChannelTest, AcceptedRequestsReachTheRunningInstance)
{
    QTemporaryDir packages;
    const QString package = packages.filePath("Demo.kelvoranrecording");
    ASSERT_TRUE(QDir().mkpath(package));

    InstanceChannel channel(path);
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &InstanceChannel::requestReceived, [&](const QString& r) { received.append(r); });

    const QString accepted[] = {"kelvoran://capture?destination=library", "kelvoran://Whatever", package, "",
                                QUrl::fromLocalFile(package).toString()};
    for (const QString& request : accepted) {
        EXPECT_EQ(forwardAndServe(request), InstanceChannel::Forwarded::delivered) << request.toStdString();
        ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received.takeFirst(), request);
    }

    const QString refused[] = {
        "https://example.com", "KELVORAN://capture",         packages.filePath("Missing.kelvoranrecording"),
        packages.path(),       "relative.kelvoranrecording", "--help"};
    for (const QString& request : refused)
        EXPECT_EQ(forwardAndServe(request), InstanceChannel::Forwarded::refused) << request.toStdString();
    spin(50);
    EXPECT_EQ(received.count(), 0);
}

TEST_F(InstanceChannelTest, OversizedAndMalformedRequestsAreRefusedUnread)
{
    InstanceChannel channel(path);
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &InstanceChannel::requestReceived, [&](const QString& r) { received.append(r); });

    struct Case {
        const char* name;
        QByteArray frame;
    };
    QByteArray oversized;
    QDataStream(&oversized, QIODevice::WriteOnly) << quint32(InstanceChannel::maxRequestBytes + 1);
    oversized.append(QByteArray(InstanceChannel::maxRequestBytes + 1, 'k'));
    QByteArray invalidUtf8;
    QDataStream(&invalidUtf8, QIODevice::WriteOnly) << quint32(12);
    invalidUtf8.append("kelvoran:\xff\xfe\xfd");
    const Case cases[] = {{"oversized", oversized}, {"invalid UTF-8", invalidUtf8}};

    for (const Case& c : cases) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(2000)) << c.name;
        socket.write(c.frame);
        QByteArray reply;
        for (int i = 0; i < 200 && reply.isEmpty(); ++i) {
            spin(5);
            reply += socket.readAll();
        }
        EXPECT_EQ(reply, "R") << c.name;
    }
    EXPECT_EQ(received.count(), 0);
}

TEST_F(InstanceChannelTest, ALiveInstanceKeepsItsSocketAndAStaleOneIsReplaced)
{
    {
        InstanceChannel first(path);
        ASSERT_TRUE(first.listen());
        InstanceChannel second(path);
        QString problem;
        EXPECT_FALSE(second.listen(&problem));
        EXPECT_EQ(problem, "Another Kelvoran is running.");
    }
    // A socket file left by a process that died answers nobody.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(InstanceChannel::forward(path, "kelvoran://library", 500), InstanceChannel::Forwarded::noInstance);

    InstanceChannel replacement(path);
    EXPECT_TRUE(replacement.listen());
    EXPECT_EQ(forwardAndServe("kelvoran://library"), InstanceChannel::Forwarded::delivered);
}

TEST_F(InstanceChannelTest, AnInstanceThatDoesNotAnswerIsBusyNeverGone)
{
    // A listener that accepts nothing, as a stalled instance.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 0), 0);

    // Sent into the queue: it is read once the instance gets to it.
    EXPECT_EQ(InstanceChannel::forward(path, "kelvoran://library", 200, 200), InstanceChannel::Forwarded::queued);
    // The queue is full now: nothing is sent.
    EXPECT_EQ(InstanceChannel::forward(path, "kelvoran://library", 200, 300), InstanceChannel::Forwarded::busy);
    InstanceChannel second(path);
    QString problem;
    EXPECT_FALSE(second.listen(&problem));
    EXPECT_EQ(problem, "Another Kelvoran is running.");
    EXPECT_TRUE(QFile::exists(path));
    ::close(fd);
}

TEST_F(InstanceChannelTest, RequestsOverTheSizeLimitAreRefusedWithOneSentence)
{
    const QString atLimit = "kelvoran://library?note=" + QString(InstanceChannel::maxRequestBytes - 24, 'x');
    ASSERT_EQ(atLimit.size(), InstanceChannel::maxRequestBytes);
    EXPECT_FALSE(InstanceChannel::refusal(atLimit));
    // Counted in UTF-8, as sent: two bytes each.
    const QString over = "kelvoran://library?note=" + QString(InstanceChannel::maxRequestBytes / 2, QChar(0xe9));
    ASSERT_TRUE(InstanceChannel::refusal(over));
    EXPECT_EQ(*InstanceChannel::refusal(over),
              QString("Kelvoran cannot open \"%1…\": a request may be at most 8 KB long.").arg(over.left(60)));

    InstanceChannel channel(path);
    ASSERT_TRUE(channel.listen());
    EXPECT_EQ(forwardAndServe(atLimit), InstanceChannel::Forwarded::delivered);
    EXPECT_EQ(forwardAndServe(over), InstanceChannel::Forwarded::refused);
}

TEST_F(InstanceChannelTest, RefusesAFolderOthersCanReach)
{
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    InstanceChannel channel(path);
    QString problem;
    EXPECT_FALSE(channel.listen(&problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(InstanceChannelTest, PeersOfAnotherUserAreCutOff)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    InstanceChannel channel(path);
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &InstanceChannel::requestReceived, [&](const QString& r) { received.append(r); });
    // The child takes another user's identity for the peer check but keeps root's file
    // access, so the private folder and socket do not stop it before the check does.
    const QByteArray socketPath = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::seteuid(65534) != 0)
            ::_exit(2);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        const char frame[] = "\0\0\0\x12kelvoran://capture";
        // The server may already have cut the peer off: no SIGPIPE for that, and no answer.
        if (::send(fd, frame, sizeof frame - 1, MSG_NOSIGNAL) < 0)
            ::_exit(0);
        char reply = 0;
        const ssize_t got = ::read(fd, &reply, 1);
        ::_exit(got == 1 ? 5 : 0); // any answer means the server listened
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0)
        spin(5);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    spin(50);
    EXPECT_EQ(received.count(), 0);
}

} // namespace
