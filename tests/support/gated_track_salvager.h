#pragma once

#include "platform/track_salvager.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>

// Passes copies on to a real salvager, but holds each one until the test opens the gate,
// so a test can look at the program while a salvage is under way.
class GatedTrackSalvager final : public TrackSalvager {
public:
    explicit GatedTrackSalvager(TrackSalvager& inner) : inner_(inner) {}

    void open()
    {
        QMutexLocker lock(&mutex_);
        open_ = true;
        opened_.wakeAll();
    }
    int started() const { return started_; }

    double copyPlayable(const QString& source, const QString& target, Container container) override
    {
        ++started_;
        {
            QMutexLocker lock(&mutex_);
            while (!open_)
                opened_.wait(&mutex_);
        }
        return inner_.copyPlayable(source, target, container);
    }

private:
    TrackSalvager& inner_;
    QMutex mutex_;
    QWaitCondition opened_;
    bool open_ = false;
    std::atomic<int> started_ = 0;
};
