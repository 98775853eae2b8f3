#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One Kelvoran per user and display: the first process listens on a socket in the user's
// runtime folder, a later one hands it its request (a kelvoran: URL, a recording package
// path, or nothing to show the main window) and exits.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // Requests longer than this (in UTF-8) are refused, forwarded or given at launch.
    static constexpr qint64 maxRequestBytes = 8 * 1024;
    // How long a forwarded request waits for the instance's answer, and for room in a
    // queue of connections that a stalled instance does not take.
    static constexpr int answerTimeoutMs = 5000;
    static constexpr int busyTimeoutMs = 10000;

    // queued: sent, but the instance has not answered yet; it reads the request when it
    // is free again. busy: the instance takes no connections, so nothing was sent.
    enum class Forwarded { delivered, refused, queued, busy, noInstance };

    // `socketPath` empty: the default path for this user and display.
    explicit InstanceChannel(QString socketPath = {}, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // <runtime folder>/kelvoran-<display>.socket; empty when the runtime folder is missing
    // or not private to this user.
    static QString defaultSocketPath();

    // Whether a request may be performed: a kelvoran: URL, an existing recording package
    // path, or the empty request, within the size limit.
    static bool acceptsRequest(const QString& request) { return !refusal(request); }
    // Why a request cannot be performed, as a sentence; nothing when it can.
    static std::optional<QString> refusal(const QString& request);

    // Starts listening; false with `problem` set when another instance answers or the
    // socket cannot be made. Only a socket nobody listens on is replaced.
    bool listen(QString* problem = nullptr);
    QString socketPath() const { return socketPath_; }

    // Sends `request` to a running instance and waits for its answer. Needs no application
    // object, so a second process can hand its request over before it builds anything.
    static Forwarded forward(const QString& socketPath, const QString& request, int timeoutMs = answerTimeoutMs,
                             int busyMs = busyTimeoutMs);

signals:
    // A peer of this user sent an accepted request.
    void requestReceived(const QString& request);

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};
