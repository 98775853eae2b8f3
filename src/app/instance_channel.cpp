#include "app/instance_channel.h"

#include "app/instance_socket.h"
#include "app/kelvoran_url.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace InstanceSocket {

bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

// One attempt that never blocks: a listener whose queue of connections is full answers
// EAGAIN, so a busy instance is told apart from a socket nobody listens on.
Reach connectOnce(const QString& path, SocketFd& fd)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof address.sun_path)
        return Reach::failed;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0)
        return Reach::failed;
    int result;
    do {
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return Reach::connected;
    switch (errno) {
    case EAGAIN:
    case EINPROGRESS:
        return Reach::busy;
    case ECONNREFUSED:
        return Reach::refused;
    case ENOENT:
        return Reach::missing;
    default:
        return Reach::failed;
    }
}

} // namespace InstanceSocket

using namespace InstanceSocket;

namespace {

// The display name as a file-name part: ":1" -> "1", "host:0.0" -> "host_0.0".
QString displayPart()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.startsWith(u':'))
        display.remove(0, 1);
    for (QChar& c : display) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-')
            c = u'_';
    }
    return display.isEmpty() ? QStringLiteral("default") : display;
}

// Retries while the listener is busy, until `deadline`.
Reach connectUntil(const QString& path, SocketFd& fd, QDeadlineTimer deadline)
{
    for (;;) {
        const Reach reach = connectOnce(path, fd);
        if (reach != Reach::busy || deadline.hasExpired())
            return reach;
        QThread::msleep(20);
    }
}

// Waits for `events` on `fd` until `deadline`; false on timeout or error.
bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(qMin<qint64>(deadline.remainingTime(), 60000)));
        if (ready > 0)
            return true;
        if (ready == 0 && deadline.hasExpired())
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

QByteArray framed(const QByteArray& payload)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << quint32(payload.size());
    frame.append(payload);
    return frame;
}

} // namespace

QString InstanceChannel::defaultSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty() || !isPrivateFolder(runtime))
        return {};
    return QDir(runtime).filePath(QStringLiteral("kelvoran-%1.socket").arg(displayPart()));
}

std::optional<QString> InstanceChannel::refusal(const QString& request)
{
    if (request.toUtf8().size() > maxRequestBytes)
        return QStringLiteral("Kelvoran cannot open \"%1…\": a request may be at most %2 KB long.")
            .arg(request.left(60))
            .arg(maxRequestBytes / 1024);
    if (request.isEmpty() || KelvoranUrl::scheme(request) == QStringLiteral("kelvoran"))
        return std::nullopt;
    const std::optional<QString> package = recordingPackagePath(request);
    if (package && QFileInfo(*package).isDir())
        return std::nullopt;
    return QStringLiteral("Kelvoran cannot open \"%1\": give a kelvoran: link or a recording package.").arg(request);
}

InstanceChannel::Forwarded InstanceChannel::forward(const QString& socketPath, const QString& request, int timeoutMs,
                                                    int busyMs)
{
    if (socketPath.isEmpty())
        return Forwarded::noInstance;
    SocketFd fd;
    switch (connectUntil(socketPath, fd, QDeadlineTimer(busyMs))) {
    case Reach::connected:
        break;
    case Reach::busy:
        return Forwarded::busy;
    case Reach::refused:
    case Reach::missing:
    case Reach::failed:
        return Forwarded::noInstance;
    }

    // The request is in the socket once written: the instance reads it when it gets to it.
    const QByteArray frame = framed(request.toUtf8());
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = ::send(fd.get(), frame.constData() + sent, std::size_t(frame.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && waitFor(fd.get(), POLLOUT, deadline))
            continue;
        // Half a request is dropped unread by the instance.
        return n < 0 && errno == EAGAIN ? Forwarded::busy : Forwarded::noInstance;
    }
    char reply = 0;
    for (;;) {
        if (!waitFor(fd.get(), POLLIN, deadline))
            return Forwarded::queued;
        const ssize_t n = ::recv(fd.get(), &reply, 1, 0);
        if (n == 1)
            return reply == accepted ? Forwarded::delivered : Forwarded::refused;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Closed without an answer: the instance went away.
        return Forwarded::noInstance;
    }
}
