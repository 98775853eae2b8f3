#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a clean quit on the main thread, after a running
// recording is saved.
// The handler only writes a byte to a pipe; the event loop does the rest.
class SignalQuitter : public QObject {
    Q_OBJECT
public:
    explicit SignalQuitter(QObject* parent = nullptr);
    ~SignalQuitter() override;

signals:
    void signalled(int signal);

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};
