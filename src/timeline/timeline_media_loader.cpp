#include "timeline/timeline_media_loader.h"

#include "model/capture_project.h"
#include "platform/awaitables.h"
#include "platform/video_frames.h"
#include "timeline/timeline_edits.h"
#include "timeline/timeline_lanes.h"
#include "timeline/video_timeline_view.h"

#include <QDir>

#include <memory>

TimelineMediaLoader::TimelineMediaLoader(VideoFrames& frames, MediaReaders& readers, Sink sink)
    : frames_(frames), readers_(readers), sink_(std::move(sink))
{
}

TimelineMediaLoader::~TimelineMediaLoader()
{
    cancel();
}

void TimelineMediaLoader::cancel()
{
    ++generation_;
    task_.cancel();
}

bool TimelineMediaLoader::current(quint64 generation) const
{
    return generation == generation_;
}

void TimelineMediaLoader::start(const CaptureProject& project, const QString& folder)
{
    cancel();
    // The lanes of the project before must not show through while this one loads.
    sink_.screenFrames({});
    sink_.cameraFrames({});
    sink_.microphoneWave({});
    sink_.systemWave({});
    task_ = load(project, folder, generation_);
}

Task<> TimelineMediaLoader::load(CaptureProject project, QString folder, quint64 generation)
{
    const double duration = TimelineEdits::effectiveDuration(project.duration);
    // Every store checks that this load is still the current one: a load started again or
    // cancelled part way keeps what it read to itself.
    QList<QImage> screen = co_await thumbnails(frames_, folder, project.screen, duration);
    if (!current(generation))
        co_return;
    sink_.screenFrames(std::move(screen));

    QList<QImage> camera = co_await thumbnails(frames_, folder, project.camera, duration);
    if (!current(generation))
        co_return;
    sink_.cameraFrames(std::move(camera));

    if (project.microphone) {
        AudioWaveformData wave = co_await AudioWaveform::load(QDir(folder).filePath(project.microphone->name), readers_);
        if (!current(generation))
            co_return;
        sink_.microphoneWave(std::move(wave));
    }
    if (project.systemAudio) {
        AudioWaveformData wave = co_await AudioWaveform::load(QDir(folder).filePath(project.systemAudio->name), readers_);
        if (!current(generation))
            co_return;
        sink_.systemWave(std::move(wave));
    }
}

Task<QList<QImage>> TimelineMediaLoader::thumbnails(VideoFrames& frames, QString folder, std::optional<MediaFile> file,
                                                    double duration)
{
    QList<QImage> pictures;
    if (!file)
        co_return pictures;
    const QString path = QDir(folder).filePath(file->name);
    for (const double t : TimelineLanes::thumbnailTimes(duration, file->offset)) {
        // Cancelling ends the loop here, before the next request.
        auto request = [&frames, &path, t] { return frames.frame(path, t, TimelineLanes::thumbnailBounds); };
        QImage picture = co_await onWorker(request);
        if (!picture.isNull())
            pictures.append(std::move(picture));
    }
    co_return pictures;
}

void TimelineMediaLoader::attach(VideoTimeline& view, VideoFrames& frames, MediaReaders& readers)
{
    Sink sink{[&view](QList<QImage> pictures) { view.setScreenFrames(std::move(pictures)); },
              [&view](QList<QImage> pictures) { view.setCameraFrames(std::move(pictures)); },
              [&view](AudioWaveformData wave) { view.setMicrophoneWave(std::move(wave)); },
              [&view](AudioWaveformData wave) { view.setSystemWave(std::move(wave)); }};
    auto loader = std::make_shared<TimelineMediaLoader>(frames, readers, std::move(sink));
    view.setMediaLoad([&view, loader] { loader->start(view.project(), view.folder()); });
}
