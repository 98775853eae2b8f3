#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct MediaFactories;

// Loads the media module, whose FFmpeg libraries take most of the program's load time, on
// a thread of its own once start() is called, so nothing the program does first waits on
// them. The module stays loaded until the process ends: the objects it made live in it.
class MediaLoader {
public:
    // `path`: the module file; by default where the program keeps it.
    explicit MediaLoader(QString path = defaultPath());
    ~MediaLoader(); // waits for a load under way
    MediaLoader(const MediaLoader&) = delete;
    MediaLoader& operator=(const MediaLoader&) = delete;

    static QString defaultPath();

    // Begins the load on a thread of its own; once begun, later calls do nothing.
    void start();
    // The module's factories, waiting for a load under way, or loading on the calling thread
    // when none was begun. Throws KelvError with a sentence when the module cannot be loaded.
    // Safe on any thread.
    const MediaFactories& factories();
    // The factories once the module has loaded; null before that or when it could not load.
    const MediaFactories* loaded();

private:
    void load();

    const QString path_;
    std::mutex mutex_;
    std::condition_variable loaded_;
    enum class State { idle, loading, done } state_ = State::idle;
    const MediaFactories* factories_ = nullptr;
    QString error_;
    std::thread thread_;
};
