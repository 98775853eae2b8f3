#pragma once

#include "model/media_file.h"
#include "platform/task.h"
#include "video/audio_waveform.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct CaptureProject;
class MediaReaders;
class VideoFrames;
class VideoTimeline;

// Loads what the timeline's media lanes show for one project at a time: ten thumbnails of
// each video track, then the levels of each audio track, each stored as soon as it is ready.
// Starting again (the project's id changed) or going away cancels the load before; a
// cancelled load stores nothing more, so a short waveform, an empty strip or another
// project's pictures never reach the lanes.
class TimelineMediaLoader {
public:
    // Where the results go; called on the main thread.
    struct Sink {
        std::function<void(QList<QImage>)> screenFrames;
        std::function<void(QList<QImage>)> cameraFrames;
        std::function<void(AudioWaveformData)> microphoneWave;
        std::function<void(AudioWaveformData)> systemWave;
    };

    TimelineMediaLoader(VideoFrames& frames, MediaReaders& readers, Sink sink);
    ~TimelineMediaLoader();
    TimelineMediaLoader(const TimelineMediaLoader&) = delete;
    TimelineMediaLoader& operator=(const TimelineMediaLoader&) = delete;

    // Empties the four lanes and loads the media of `project` from its package `folder`.
    void start(const CaptureProject& project, const QString& folder);
    void cancel();
    // The latest load, for awaiting its end; none before the first start.
    const Task<>& task() const { return task_; }

    // The pictures of one video track of a recording of `duration` (at least 0.1) seconds,
    // in request order: at most ten, each within 160 × 100, skipping times that give none.
    static Task<QList<QImage>> thumbnails(VideoFrames& frames, QString folder, std::optional<MediaFile> file,
                                          double duration);

    // Makes `view` load its media through a loader of its own whenever its project's id
    // changes; the loader goes with the view.
    static void attach(VideoTimeline& view, VideoFrames& frames, MediaReaders& readers);

private:
    Task<> load(CaptureProject project, QString folder, quint64 generation);
    bool current(quint64 generation) const;

    VideoFrames& frames_;
    MediaReaders& readers_;
    Sink sink_;
    quint64 generation_ = 0;
    Task<> task_;
};
