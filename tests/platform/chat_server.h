#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <list>
#include <thread>

// A small HTTP server on 127.0.0.1 that answers as a chat model server would. Each path
// gets a canned reply; every request and every connection is recorded.
class ChatServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;
        int delayMs = 0;
        // whole: all at once; silent: nothing ever; trickle: one byte of `body` at a time;
        // endless: chunks of `body` without end; hugeChunk: one chunk announced as 128 TiB,
        // `body` again and again. The endless ones stop at 64 MB, to bound a broken client.
        enum class Delivery { whole, silent, trickle, endless, hugeChunk } delivery = Delivery::whole;
    };

    std::atomic<qint64> sent = 0; // bytes of trickled or endless bodies written so far

    QList<Request> requests;
    int connections = 0;
    int dropped = 0; // connections the client closed before the reply was sent
    QHash<QByteArray, Reply> replies;

    ChatServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    if (awaiting_.remove(socket))
                        ++dropped;
                    socket->deleteLater();
                });
            }
        });
    }
    ~ChatServer() override
    {
        stopping_ = true;
        for (std::thread& writer : writers_)
            writer.join();
        // Open connections go with the listener, after the members their handlers use.
        for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
            socket->disconnect(this);
    }
    quint16 port() const { return server_.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(port()); }

    static QByteArray chatAnswer(const QString& content)
    {
        return R"({"id":"x","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant","content":")"
               + content.toUtf8() + R"("},"finish_reason":"stop"}]})";
    }
    void serveModel(const QByteArray& chatBody)
    {
        replies.insert("/v1/models", {200, R"({"object":"list","data":[{"id":"tiny-model","object":"model"}]})", {}, 0});
        replies.insert("/v1/chat/completions", {200, chatBody, {}, 0});
    }
    QList<Request> requestsTo(const QByteArray& path) const
    {
        QList<Request> found;
        for (const Request& r : requests)
            if (r.path == path)
                found.append(r);
        return found;
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buffer.left(headerEnd);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
        Request request{first.value(0), first.value(1), buffer.mid(headerEnd + 4, length)};
        buffers_.remove(socket);
        requests.append(request);
        awaiting_.insert(socket);
        const Reply reply = replies.value(request.path, Reply{404, "{}", {}, 0});
        if (reply.delivery == Reply::Delivery::silent)
            return;
        if (reply.delivery != Reply::Delivery::whole) {
            stream(socket, reply);
            return;
        }
        QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] {
            if (!awaiting_.remove(socket))
                return;
            socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: application/json\r\n"
                          + reply.extraHeaders + "Content-Length: " + QByteArray::number(reply.body.size())
                          + "\r\nConnection: close\r\n\r\n" + reply.body);
            socket->disconnectFromHost();
        });
    }

    void stream(QTcpSocket* socket, const Reply& reply)
    {
        const bool huge = reply.delivery == Reply::Delivery::hugeChunk;
        if (huge || reply.delivery == Reply::Delivery::endless) {
            // Written from a thread of its own, as fast as the connection takes it, whatever
            // the client's main thread is doing: as a server in another process would.
            QByteArray head = "HTTP/1.1 200 X\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
            if (huge)
                head += "7fffffffffff\r\n";
            const QByteArray piece =
                huge ? reply.body : QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n";
            writers_.emplace_back([this, fd = ::dup(int(socket->socketDescriptor())), head, piece,
                                   size = reply.body.size()] { writeEndlessly(fd, head, piece, size); });
            return;
        }
        socket->write("HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(reply.body.size()) + "\r\n\r\n");
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, reply] {
            if (sent < reply.body.size())
                socket->write(reply.body.mid(sent++, 1));
        });
        timer->start(50);
    }

    // Until the client hangs up, 64 MB are sent, or the server goes.
    void writeEndlessly(int fd, const QByteArray& head, const QByteArray& piece, qsizetype counted)
    {
        const auto writeAll = [&](const QByteArray& bytes) {
            qsizetype done = 0;
            while (done < bytes.size() && !stopping_) {
                pollfd ready{fd, POLLOUT, 0};
                if (::poll(&ready, 1, 100) <= 0)
                    continue;
                const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    return false;
                done += std::max<ssize_t>(n, 0);
            }
            return done == bytes.size();
        };
        if (writeAll(head)) {
            while (sent <= 64 * 1024 * 1024 && writeAll(piece))
                sent += counted;
        }
        ::close(fd);
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QSet<QTcpSocket*> awaiting_;
    std::atomic<bool> stopping_ = false;
    std::list<std::thread> writers_;
};
