#pragma once

// A named pipe that nothing should open, and a watch that notices when something does.
// Opening a pipe for reading waits for a writer: the watch is that writer, so a reader that
// should never have come gets an empty pipe at once, and its test fails instead of hanging.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class PipeTrap {
public:
    explicit PipeTrap(const QString& path) : path_(QFile::encodeName(path))
    {
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (made_)
            watch_ = std::jthread([this](std::stop_token stop) { watch(stop); });
    }
    PipeTrap(const PipeTrap&) = delete;
    PipeTrap& operator=(const PipeTrap&) = delete;

    bool made() const { return made_; }
    // Whether anything has opened the pipe for reading.
    bool opened() const { return opened_.load(); }

private:
    void watch(std::stop_token stop)
    {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
            // The writing end opens without waiting only while a reader holds the pipe.
            if (const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
            wake.wait_for(lock, stop, std::chrono::milliseconds(2), [] { return false; });
        }
    }

    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> opened_{false};
    std::jthread watch_; // last: stopped and joined before the rest goes
};
