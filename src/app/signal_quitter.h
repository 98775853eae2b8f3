#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into `signalled` on the main thread, where the application
// quits cleanly after saving what runs. The handler only writes a byte to a pipe.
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
