#include "platform/serial_queue.h"

#include <QMutex>
#include <QThreadPool>

#include <map>

SerialQueue::SerialQueue(QString label) : label_(std::move(label)), pool_(std::make_unique<QThreadPool>())
{
    // One thread that never expires, so jobs run in posting order on the same thread.
    pool_->setMaxThreadCount(1);
    pool_->setExpiryTimeout(-1);
    pool_->setObjectName(label_);
}

SerialQueue::~SerialQueue()
{
    pool_->waitForDone();
}

SerialQueue& SerialQueue::named(const QString& label)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<SerialQueue>> queues; // live for the whole process
    QMutexLocker lock(&mutex);
    auto& queue = queues[label];
    if (!queue)
        queue = std::make_unique<SerialQueue>(label);
    return *queue;
}

void SerialQueue::post(std::function<void()> job)
{
    pool_->start(std::move(job));
}

void SerialQueue::drain()
{
    pool_->waitForDone();
}
