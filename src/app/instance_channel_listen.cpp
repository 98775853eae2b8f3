// The listening end of the instance channel: the running Kelvoran taking requests.
#include "app/instance_channel.h"

#include "app/instance_socket.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>

using namespace InstanceSocket;

namespace {

constexpr int peerTimeoutMs = 5000;

bool peerIsThisUser(const QLocalSocket& socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath))
{
}

InstanceChannel::~InstanceChannel() = default;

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
        // A socket file that refuses connections is left over from a crash. One that answers,
        // or whose queue is full because its instance is busy, is live and stays.
        SocketFd probe;
        switch (connectOnce(socketPath_, probe)) {
        case Reach::connected:
        case Reach::busy:
            return fail(QStringLiteral("Another Kelvoran is running."));
        case Reach::refused:
            QLocalServer::removeServer(socketPath_);
            break;
        case Reach::missing:
            break;
        case Reach::failed:
            return fail(server_->errorString());
        }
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
        QTimer::singleShot(peerTimeoutMs, socket, [socket] { socket->abort(); });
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
        answer(refused);
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32)) + length)
        return;
    socket->read(sizeof(quint32));
    const QByteArray payload = socket->read(length);
    const QString request = QString::fromUtf8(payload);
    if (request.toUtf8() != payload || !acceptsRequest(request)) {
        answer(refused);
        return;
    }
    answer(accepted);
    emit requestReceived(request);
}
