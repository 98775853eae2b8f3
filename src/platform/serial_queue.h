#pragma once

#include <QString>

#include <functional>
#include <memory>

class QThreadPool;

// A named queue whose jobs run one at a time, in the order posted, on one worker thread.
// The state a queue serves belongs to that queue alone, so it needs no lock.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue(); // waits for the jobs already posted

    // The process-wide queue with this label, made on first use.
    static SerialQueue& named(const QString& label);

    const QString& label() const { return label_; }
    void post(std::function<void()> job);
    void drain(); // waits until every posted job has run

private:
    QString label_;
    std::unique_ptr<QThreadPool> pool_;
};
