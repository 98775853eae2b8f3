#pragma once

#include "guides/step_guide.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

// Writes guide files off the main thread. Each file has at most one guide waiting: a newer
// one replaces it, so an older save never lands after a newer one. Files are written one at a
// time in the order they were asked for. Step pictures that did not change since the last
// write are not encoded again. Every write of a guide file goes through one writer.
class GuideFileWriter final : public QObject {
    Q_OBJECT
public:
    explicit GuideFileWriter(QObject* parent = nullptr);
    // Writes whatever is still waiting before it goes: nothing the user typed is lost.
    ~GuideFileWriter() override;

    // Queues `guide` for `path` and returns at once; `finished` tells how it went.
    quint64 submit(const QString& path, const StepGuide& guide);
    // Queues `guide` for `path` and waits for it: the reason it failed, or nothing.
    std::optional<QString> write(const QString& path, const StepGuide& guide);
    // Waits until nothing is waiting for or being written to `path`.
    void flush(const QString& path);

signals:
    // A queued write ended; `error` is empty when the file was written. A write that a newer
    // one replaced before it began does not report.
    void finished(const QString& path, quint64 ticket, const QString& error);

private:
    struct Job {
        quint64 ticket = 0;
        StepGuide guide;
        bool reports = false;   // queued by submit: tells through `finished`
        QList<quint64> waiters; // tickets of callers waiting in write(), its own and replaced ones
    };
    struct Encoded {
        QByteArray png; // held, so its address is not reused while the entry lives
        QByteArray base64;
    };
    quint64 enqueue(const QString& path, const StepGuide& guide, bool waited);
    void run();
    QString writeFile(const QString& path, const StepGuide& guide);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<QString> order_;
    QHash<QString, Job> waiting_;
    QString busy_;
    quint64 nextTicket_ = 1;
    std::map<quint64, QString> results_; // of waited writes, until the waiter takes them
    bool stopping_ = false;
    // Only the worker touches this.
    QHash<const char*, Encoded> encoded_;
    std::thread worker_;
};
