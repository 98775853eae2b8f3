#pragma once

// A recording package written once per test program, the way the recorder writes it, and
// compositions of it cut for export.

#include "model/capture_project.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "support/test_clips.h"
#include "video/video_composer.h"

#include <QTemporaryDir>

#include <memory>

namespace ExportFixtures {

inline constexpr double toneAmplitude = 0.5;

// screen.mov: 10 s at 30 fps, 320 × 180, each frame showing its index. microphone.m4a: 10 s
// of silence with tones at 2.0–2.5 s, 3.5–4.0 s and 5.5–6.5 s. camera.mov: 3 s at 30 fps.
struct Package {
    QTemporaryDir dir;
    bool written = false;

    Package()
    {
        FfmpegTrackFiles files;
        written = TestClips::writeVideo(dir.filePath("screen.mov"), {QSize(320, 180), 300, 30, 0}, files)
                  && TestClips::writeVideo(dir.filePath("camera.mov"), {QSize(160, 120), 90, 30, 0}, files)
                  && TestClips::writeAudio(dir.filePath("microphone.m4a"),
                                           {10,
                                            48000,
                                            1,
                                            {{2.0, 2.5, toneAmplitude}, {3.5, 4.0, toneAmplitude}, {5.5, 6.5, toneAmplitude}}},
                                           files);
    }
    QString path() const { return dir.path(); }
};

inline Package& package()
{
    static Package made;
    return made;
}

// The recording trimmed to [1, 9) with [3, 5) deleted: [1, 3) and [5, 9) are kept, 6 s.
inline CaptureProject cutProject()
{
    CaptureProject project("Demo", "video", 320, 180);
    project.duration = 10;
    project.edits.start = 1;
    project.edits.end = 9;
    project.edits.removedRanges = QList<RemovedRange>{RemovedRange(3, 5)};
    project.screen = MediaFile{"screen.mov", 0};
    project.microphone = MediaFile{"microphone.m4a", 0};
    return project;
}

inline VideoCompositionResult compose(const CaptureProject& project, std::optional<VideoExportOptions> options = {})
{
    FfmpegMediaProbe probe;
    return VideoComposer::composeNow(probe, project, package().path(), true,
                                     options ? options : std::optional(VideoExportOptions()));
}

// Where output time t of the cut project lies in the recording.
inline double sourceTime(double t)
{
    return t < 2 ? 1 + t : 5 + (t - 2);
}

} // namespace ExportFixtures

namespace ExportFixtures {

// A composition made by hand: the package's screen recording over and over for `duration`
// ticks (or `screenLength` of it once, when that is given), fitted into the render size.
inline VideoCompositionResult screenOnly(qint64 duration, QSize renderSize, std::optional<qint64> screenLength = {})
{
    constexpr qint64 clip = 10 * compositionTimeScale;
    auto asset = std::make_shared<Composition>();
    const qint32 screen = asset->addTrack(MediaType::video);
    const QString file = package().dir.filePath("screen.mov");
    if (screenLength) {
        asset->insert(screen, file, 0, *screenLength, 0);
    } else {
        for (qint64 at = 0; at < duration; at += clip)
            asset->insert(screen, file, 0, std::min(clip, duration - at), at);
    }
    auto video = std::make_shared<VideoComposition>();
    video->renderSize = QSizeF(renderSize);
    const QSizeF source(320, 180);
    const double k = std::min(renderSize.width() / source.width(), renderSize.height() / source.height());
    const QTransform fit(k, 0, 0, k, (renderSize.width() - source.width() * k) / 2,
                         (renderSize.height() - source.height() * k) / 2);
    CompositionInstruction base{{0, asset->duration()}, QColor(14, 17, 23), {VideoLayerInstruction{screen, fit, {}}}};
    video->instructions = {VideoCompositionInstruction{base, nullptr}};
    return {asset, video, std::make_shared<AudioMix>()};
}

} // namespace ExportFixtures
