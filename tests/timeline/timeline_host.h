#pragma once

// A host for the timeline pane as the video editor is one: it owns the working project, the
// playhead and the selection, follows every seek, counts commits and writes, and updates
// the pane after each change.
#include "timeline/video_timeline_view.h"

#include <memory>

struct TimelineHost {
    CaptureProject project;
    double time = 0;
    VideoTimeline::Selection selection;
    QList<double> seeks;
    int commits = 0;
    int writes = 0;
    QStringList inspectors;
    std::unique_ptr<VideoTimeline> view;

    explicit TimelineHost(CaptureProject start, double at = 0,
                          const QString& folder = QStringLiteral("/nonexistent/Demo.kelvoranrecording"))
        : project(std::move(start)), time(at)
    {
        view = std::make_unique<VideoTimeline>(
            ValueBinding<CaptureProject>{[this] { return project; },
                                         [this](const CaptureProject& p) {
                                             project = p;
                                             ++writes;
                                             view->refresh();
                                         }},
            time, folder,
            ValueBinding<VideoTimeline::Selection>{[this] { return selection; },
                                                   [this](const VideoTimeline::Selection& s) {
                                                       selection = s;
                                                       view->refresh();
                                                   }},
            [this](double t) {
                seeks.append(t);
                time = t;
                view->setTime(t);
            },
            [this] { ++commits; }, [this](const QString& key) { inspectors.append(key); });
    }
};

// A recording of `duration` seconds with a screen file, trimmed to all of it.
inline CaptureProject recordingOf(double duration)
{
    CaptureProject project(QStringLiteral("Demo"), QStringLiteral("video"), 1920, 1080);
    project.duration = duration;
    project.edits.end = duration;
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    return project;
}

// A two-minute recording with every lane: camera, both audio tracks, captions, zoom markers
// and walkthrough cues, trimmed at both ends, split three times, with two deleted sections.
inline CaptureProject busyRecording()
{
    CaptureProject project = recordingOf(125);
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 1.5};
    VideoEdits& e = project.edits;
    e.start = 6;
    e.end = 118;
    e.splitPoints = QList<double>{20, 48, 75};
    e.removedRanges = QList<RemovedRange>{RemovedRange(20, 48), RemovedRange(100, 110)};
    e.captions = QList<VideoCaption>{VideoCaption(8, 14, QStringLiteral("Welcome to the demo")),
                                     VideoCaption(50, 58, QStringLiteral("Open the settings"))};
    e.zoomMarkers = QList<ZoomMarker>{ZoomMarker(30, 36), ZoomMarker(80, 90)};
    e.walkthrough = QList<WalkthroughCue>{WalkthroughCue(12, 16, QStringLiteral("Start here"), false),
                                          WalkthroughCue(62, 63, QString(), true)};
    return project;
}
