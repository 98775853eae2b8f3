#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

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
        // endless: chunks of `body` without end (up to 64 MB, to bound a broken client).
        enum class Delivery { whole, silent, trickle, endless } delivery = Delivery::whole;
    };

    qint64 sent = 0; // bytes of trickled or endless bodies written so far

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
        const bool endless = reply.delivery == Reply::Delivery::endless;
        socket->write("HTTP/1.1 200 X\r\nContent-Type: application/json\r\n"
                      + (endless ? QByteArray("Transfer-Encoding: chunked\r\n")
                                 : "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n")
                      + "\r\n");
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, reply, endless] {
            if (endless) {
                if (sent > 64 * 1024 * 1024 || socket->bytesToWrite() > 1024 * 1024)
                    return;
                socket->write(QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n");
                sent += reply.body.size();
            } else if (sent < reply.body.size()) {
                socket->write(reply.body.mid(sent++, 1));
            }
        });
        timer->start(endless ? 1 : 50);
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QSet<QTcpSocket*> awaiting_;
};
