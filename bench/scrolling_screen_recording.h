#pragma once

// A screen recording the video benchmarks decode: the tests' synthetic page scrolling one row a
// frame, 1920 x 1080 at 8 Mbit/s with a key frame every 60 frames.

#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "synthetic_media.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <memory>
#include <thread>

inline bool writeScrollingScreen(const QString& path, int seconds, int rate)
{
    const QImage page = SyntheticMedia::screenFrame(1920, 1080 + seconds * rate, 0);
    FfmpegTrackFiles files;
    const std::unique_ptr<TrackFile> file = files.create(path, TrackFileType::quickTimeMovie);
    VideoTrackSettings settings;
    settings.width = 1920;
    settings.height = 1080;
    settings.averageBitRate = 8000000;
    settings.maxKeyFrameInterval = 60;
    if (!file->addInput(settings) || !file->startWriting(0))
        return false;
    for (int i = 0; i < seconds * rate; ++i) {
        while (!file->isReadyForMoreMediaData() && file->status() == TrackFile::Status::writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const QImage frame(page.constBits() + qsizetype(i) * page.bytesPerLine(), 1920, 1080, page.bytesPerLine(),
                           page.format());
        if (!file->append(MediaSample::video(frame.copy(), double(i) / rate)))
            return false;
    }
    file->endSession(seconds);
    file->markAsFinished();
    file->finishWriting();
    return file->status() == TrackFile::Status::completed;
}
