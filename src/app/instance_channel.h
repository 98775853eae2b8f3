#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One Kelvoran per user and display: the first process listens on a socket in the user's
// runtime folder, a later one hands it its request (a kelvoran: URL, a recording package
// path, or nothing to show the main window) and exits.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // Requests longer than this are refused unread.
    static constexpr qint64 maxRequestBytes = 8 * 1024;

    enum class Forwarded { delivered, refused, noInstance };

    // `socketPath` empty: the default path for this user and display.
    explicit InstanceChannel(QString socketPath = {}, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // <runtime folder>/kelvoran-<display>.socket; empty when the runtime folder is missing
    // or not private to this user.
    static QString defaultSocketPath();

    // Whether a request may be performed: a kelvoran: URL, an existing recording package
    // path, or the empty request.
    static bool acceptsRequest(const QString& request);

    // Starts listening; false with `problem` set when another instance answers or the
    // socket cannot be made.
    bool listen(QString* problem = nullptr);
    QString socketPath() const { return socketPath_; }

    // Sends `request` to a running instance and waits for its answer.
    static Forwarded forward(const QString& socketPath, const QString& request, int timeoutMs = 5000);

signals:
    // A peer of this user sent an accepted request.
    void requestReceived(const QString& request);

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};
