// One repaint and one scroll step of the timeline pane for a long, heavily edited recording:
// two hours, 500 deleted sections, 500 split points and 1,000 markers, at zoom 6 in a
// 1920-point-wide window. Each must fit in a frame at 60 Hz (16 ms).
#include "timeline/video_timeline_view.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <random>

namespace {

CaptureProject longRecording()
{
    CaptureProject project(QStringLiteral("Workshop"), QStringLiteral("video"), 1920, 1080);
    project.duration = 2 * 60 * 60;
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    VideoEdits& e = project.edits;
    e.start = 0;
    e.end = project.duration;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, project.duration - 20);
    QList<RemovedRange> removed;
    QList<double> splits;
    QList<ZoomMarker> zooms;
    QList<VideoCaption> captions;
    QList<WalkthroughCue> cues;
    for (int i = 0; i < 500; ++i) {
        const double s = at(rng);
        removed.append(RemovedRange(s, s + 4));
        splits.append(at(rng));
    }
    for (int i = 0; i < 1000; ++i) {
        const double s = at(rng);
        if (i % 3 == 0)
            zooms.append(ZoomMarker(s, s + 5));
        else if (i % 3 == 1)
            captions.append(VideoCaption(s, s + 3, QStringLiteral("Caption %1").arg(i)));
        else
            cues.append(WalkthroughCue(s, s + 2, QStringLiteral("Note %1").arg(i), i % 2 == 0));
    }
    std::sort(splits.begin(), splits.end());
    e.removedRanges = removed;
    e.splitPoints = splits;
    e.zoomMarkers = zooms;
    e.captions = captions;
    e.walkthrough = cues;
    return project;
}

struct Pane {
    CaptureProject project = longRecording();
    VideoTimeline::Selection selection = TimelineSection{3600, 3700};
    VideoTimeline view{{[this] { return project; }, [this](const CaptureProject& p) { project = p; }},
                       3650,
                       QStringLiteral("/nonexistent"),
                       {[this] { return selection; }, [this](const VideoTimeline::Selection& s) { selection = s; }},
                       [](double) {},
                       [] {},
                       [](const QString&) {}};

    Pane()
    {
        view.resize(1920, 560);
        view.show();
        auto* zoom = view.findChild<QSlider*>(QStringLiteral("zoom"));
        zoom->setValue(zoom->maximum());
        QCoreApplication::processEvents();
        area()->horizontalScrollBar()->setValue(area()->horizontalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
    }
    QScrollArea* area() { return view.findChild<QScrollArea*>(QStringLiteral("timelineArea")); }
};

void BM_RepaintTimelineArea(benchmark::State& state)
{
    Pane pane;
    QWidget* viewport = pane.area()->viewport();
    for (auto _ : state)
        viewport->repaint();
    state.counters["content_width"] = pane.view.contentWidth();
}
BENCHMARK(BM_RepaintTimelineArea)->Unit(benchmark::kMillisecond);

// The timeline's own drawing of what the viewport shows, without the window system's share.
void BM_PaintVisibleContent(benchmark::State& state)
{
    Pane pane;
    QWidget* viewport = pane.area()->viewport();
    QWidget* content = pane.area()->widget();
    const QRect visible(content->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        content->render(&image, QPoint(), QRegion(visible), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_PaintVisibleContent)->Unit(benchmark::kMillisecond);

void BM_RepaintWholePane(benchmark::State& state)
{
    Pane pane;
    for (auto _ : state)
        pane.view.repaint();
}
BENCHMARK(BM_RepaintWholePane)->Unit(benchmark::kMillisecond);

void BM_ScrollOneStep(benchmark::State& state)
{
    Pane pane;
    QScrollBar* bar = pane.area()->horizontalScrollBar();
    int direction = 1;
    for (auto _ : state) {
        const int next = bar->value() + direction * bar->singleStep();
        if (next <= bar->minimum() || next >= bar->maximum())
            direction = -direction;
        bar->setValue(next);
        // Paints what the step exposed, as the next frame would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}
BENCHMARK(BM_ScrollOneStep)->Unit(benchmark::kMillisecond);

} // namespace
