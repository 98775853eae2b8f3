// The media and marker lanes drawn offscreen in a light and a dark palette and compared with
// pictures checked by eye: long captions cut to one line, markers over each other, and a
// two-hour recording at the narrowest and the widest zoom. KELVORAN_SNAPSHOTS names a folder
// to keep them in.
#include "timeline_host.h"

#include "support/golden_image.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <gmock/gmock.h>

#include <cmath>

namespace {

// Pictures that tell their place apart: a sky, a ground and a bar at the picture's number.
QList<QImage> pictures(int count, QSize size)
{
    QList<QImage> made;
    for (int i = 0; i < count; ++i) {
        QImage picture(size, QImage::Format_RGB32);
        QPainter p(&picture);
        p.fillRect(picture.rect(), QColor::fromHsv((i * 36) % 360, 90, 230));
        p.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 3), QColor(40, 40, 60));
        p.fillRect(QRect(size.width() * i / count, size.height() / 4, size.width() / count + 2, size.height() / 3),
                   Qt::white);
        made.append(picture);
    }
    return made;
}

AudioWaveformData speech(double duration, int seed)
{
    AudioWaveformData wave{{}, duration};
    for (int i = 0; i < 256; ++i)
        wave.bins.append(float(std::abs(std::sin(i * 0.21 + seed)) * (i % 40 < 28 ? 0.9 : 0.05)));
    return wave;
}

// Ten screen pictures, seven camera pictures (three failed: the rest widen), a microphone
// of five ninths of the recording and computer audio over all of it.
void fill(VideoTimeline& view, double duration)
{
    view.setScreenFrames(pictures(10, QSize(160, 90)));
    view.setCameraFrames(pictures(7, QSize(160, 120)));
    view.setMicrophoneWave(speech(duration * 5 / 9, 0));
    view.setSystemWave(speech(duration, 3));
}

// A minute and a half with every lane, long captions and markers over each other.
CaptureProject crowded()
{
    CaptureProject project = recordingOf(90);
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 12};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    VideoEdits& e = project.edits;
    e.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(20, CameraLayout::pip), LayoutCue(45, CameraLayout::split),
              LayoutCue(45, CameraLayout::camera), LayoutCue(70, CameraLayout::screenPip)};
    e.captions = QList<VideoCaption>{
        VideoCaption(2, 14, QStringLiteral("Welcome to this walk through the new export settings of the project")),
        VideoCaption(10, 20, QStringLiteral("Overlapping the first one")),
        VideoCaption(30, 30, QStringLiteral("Zero length")),
        VideoCaption(40, 62, QStringLiteral("A caption\nwritten on two lines")),
    };
    e.zoomMarkers = QList<ZoomMarker>{ZoomMarker(5, 25), ZoomMarker(18, 22), ZoomMarker(60, 61)};
    e.walkthrough = QList<WalkthroughCue>{
        WalkthroughCue(4, 16, QStringLiteral("Open the export sheet from the toolbar"), false),
        WalkthroughCue(8, 8.2, QString(), true),
        WalkthroughCue(33, 45, QStringLiteral("Pick a size"), false),
        WalkthroughCue(86, 96, QStringLiteral("Runs past the end"), false),
    };
    return project;
}

// Two hours with a thousand markers spread over it.
CaptureProject twoHours()
{
    CaptureProject project = recordingOf(2 * 60 * 60);
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    VideoEdits& e = project.edits;
    QList<VideoCaption> captions;
    QList<ZoomMarker> zooms;
    QList<WalkthroughCue> cues;
    for (int i = 0; i < 1000; ++i) {
        // Spread evenly by the golden ratio, as marks made over a long session would be.
        const double s = (project.duration - 30) * std::fmod(i * 0.6180339887, 1.0);
        if (i % 3 == 0)
            zooms.append(ZoomMarker(s, s + 20));
        else if (i % 3 == 1)
            captions.append(VideoCaption(s, s + 12, QStringLiteral("Caption number %1 of the workshop").arg(i)));
        else
            cues.append(WalkthroughCue(s, s + 6, QStringLiteral("Note %1").arg(i), i % 4 == 0));
    }
    e.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(1800, CameraLayout::pip), LayoutCue(5400, CameraLayout::split)};
    e.captions = captions;
    e.zoomMarkers = zooms;
    e.walkthrough = cues;
    return project;
}

QImage look(const CaptureProject& project, bool dark, int zoomPosition, bool toMiddle)
{
    TimelineHost host(project, project.duration / 3);
    host.view->setPalette(GoldenImage::palette(dark));
    host.view->setAutoFillBackground(true);
    host.view->resize(900, host.view->sizeHint().height());
    host.view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host.view.get()));
    fill(*host.view, project.duration);
    auto* zoom = host.view->findChild<QSlider*>(QStringLiteral("zoom"));
    zoom->setValue(zoomPosition);
    if (toMiddle) {
        QScrollBar* bar = host.view->findChild<QScrollArea*>(QStringLiteral("timelineArea"))->horizontalScrollBar();
        bar->setValue(bar->maximum() / 2);
    }
    return host.view->grab().toImage();
}

TEST(TimelineLanesLook, LongCaptionsAndMarkersOverEachOtherAndTwoHoursAtEachZoom)
{
    GoldenImage::pinFonts();
    const QByteArray keep = qgetenv("KELVORAN_SNAPSHOTS");
    struct Case {
        QString name;
        CaptureProject project;
        int zoom;
        bool toMiddle;
    };
    const Case cases[] = {
        {"crowded", crowded(), 100, false},
        {"two_hours_zoom1", twoHours(), 100, false},
        {"two_hours_zoom6", twoHours(), 600, true},
    };
    for (const Case& c : cases) {
        for (const bool dark : {false, true}) {
            const QImage picture = look(c.project, dark, c.zoom, c.toMiddle);
            const QString name = c.name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
            if (!keep.isEmpty())
                picture.save(QString::fromLocal8Bit(keep) + u'/' + name + QStringLiteral(".png"));
            GoldenImage::expectMatches(picture, QStringLiteral("timeline/lanes_") + name);
        }
    }
}

} // namespace
