#include "app/instance_channel.h"

#include "app/kelvoran_url.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kAccepted = 'K';
constexpr char kRefused = 'R';
constexpr int kPeerTimeoutMs = 5000;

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

bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

bool peerIsThisUser(const QLocalSocket& socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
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

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty() || !isPrivateFolder(runtime))
        return {};
    return QDir(runtime).filePath(QStringLiteral("kelvoran-%1.socket").arg(displayPart()));
}

bool InstanceChannel::acceptsRequest(const QString& request)
{
    if (request.isEmpty() || KelvoranUrl::scheme(request) == QStringLiteral("kelvoran"))
        return true;
    const std::optional<QString> package = recordingPackagePath(request);
    return package && QFileInfo(*package).isDir();
}

bool InstanceChannel::listen(QString* problem)
{
    auto fail = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return false;
    };
    if (socketPath_.isEmpty())
        return fail(QStringLiteral("The runtime folder is missing or not private to this user."));
    if (!isPrivateFolder(QFileInfo(socketPath_).absolutePath()))
        return fail(QStringLiteral("The folder of %1 is not private to this user.").arg(socketPath_));

    // A plain bind fails while the path exists, so of two processes starting at once only one
    // becomes the instance. The folder is private; the socket is made user-only as well.
    server_ = new QLocalServer(this);
    if (!server_->listen(socketPath_)) {
        // A socket file nobody answers on is left over from a crash; one that answers is live.
        QLocalSocket probe;
        probe.connectToServer(socketPath_);
        if (probe.waitForConnected(1000))
            return fail(QStringLiteral("Another Kelvoran is running."));
        QLocalServer::removeServer(socketPath_);
        if (!server_->listen(socketPath_))
            return fail(server_->errorString());
    }
    QFile::setPermissions(socketPath_, QFile::ReadOwner | QFile::WriteOwner);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
    return true;
}

void InstanceChannel::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that never finishes its request is dropped.
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

void InstanceChannel::readRequest(QLocalSocket* socket)
{
    if (socket->property("answered").toBool())
        return;
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    const QByteArray head = socket->peek(sizeof(quint32));
    quint32 length = 0;
    QDataStream(head) >> length;
    auto answer = [socket](char reply) {
        socket->setProperty("answered", true);
        socket->write(&reply, 1);
        socket->flush();
        socket->disconnectFromServer();
    };
    if (length > maxRequestBytes) {
        answer(kRefused);
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32)) + length)
        return;
    socket->read(sizeof(quint32));
    const QByteArray payload = socket->read(length);
    const QString request = QString::fromUtf8(payload);
    if (request.toUtf8() != payload || !acceptsRequest(request)) {
        answer(kRefused);
        return;
    }
    answer(kAccepted);
    emit requestReceived(request);
}

InstanceChannel::Forwarded InstanceChannel::forward(const QString& socketPath, const QString& request,
                                                     int timeoutMs)
{
    if (socketPath.isEmpty())
        return Forwarded::noInstance;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return Forwarded::noInstance;
    socket.write(framed(request.toUtf8()));
    if (!socket.waitForBytesWritten(timeoutMs))
        return Forwarded::refused;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return Forwarded::refused;
    }
    char reply = 0;
    socket.getChar(&reply);
    return reply == kAccepted ? Forwarded::delivered : Forwarded::refused;
}
