#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// What every frame of an animated GIF shares.
struct GifSettings {
    QSize size;
    int delayCentiseconds = 10; // how long each frame shows
    int loopCount = 0;          // 0 repeats forever
};

// One animated GIF being written. Each frame is turned into indexed colours as it comes, so
// nothing holds more than a frame or two. One thread at a time.
class GifFile {
public:
    virtual ~GifFile() = default;

    // Adds a frame of the file's size (BGRA). False once writing has failed; the failure is
    // also reported by finish().
    virtual bool add(const QImage& frame) = 0;
    // Writes what is still held and closes the file. False when the file could not be
    // completed.
    virtual bool finish() = 0;
};

// Makes GIF files.
class GifFiles {
public:
    virtual ~GifFiles() = default;

    // Creates the file at `path`; null when it cannot be created.
    virtual std::unique_ptr<GifFile> create(const QString& path, const GifSettings& settings) = 0;
};
