// Clicks and tooltips on the timeline's media and marker lanes, through the pane as a user
// drives it, against a host that owns the project.
#include "timeline_host.h"

#include "timeline/timeline_content_view.h"
#include "timeline/timeline_geometry.h"

#include "support/pipe_trap.h"
#include "support/shown_text.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gmock/gmock.h>

namespace {

namespace G = TimelineGeometry;

TimelineContentView* contentOf(VideoTimeline& view)
{
    return view.findChild<TimelineContentView*>();
}

void showAt(VideoTimeline& view, int width)
{
    view.resize(width, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

// The point of the content at time t, `down` points into the lane.
QPoint lanePoint(TimelineHost& host, TimelineLane lane, double t, double down = 10)
{
    for (const LanePlace& place : G::lanes(host.project)) {
        if (place.lane == lane) {
            const double x = G::sideInset + t / host.view->duration() * host.view->contentWidth();
            return QPoint(qRound(x), qRound(G::rulerHeight + G::rowGap + place.top + down));
        }
    }
    ADD_FAILURE() << "no such lane";
    return {};
}

TEST(TimelineLanesView, AVideoLaneSeeksAndSelectsAndAnAudioLaneOnlyOpensAudio)
{
    CaptureProject project = busyRecording(); // 125 s, trimmed to 6…118, split at 20, 48 and 75
    TimelineHost host(project, 60);
    host.selection = TimelineSection{48, 75};
    showAt(*host.view, 900);
    TimelineContentView* content = contentOf(*host.view);

    for (const TimelineLane lane : {TimelineLane::microphone, TimelineLane::systemAudio}) {
        QTest::mouseClick(content, Qt::LeftButton, {}, lanePoint(host, lane, 100));
        EXPECT_EQ(host.inspectors.size(), 1);
        EXPECT_EQ(host.inspectors.takeLast(), QStringLiteral("audio"));
        EXPECT_TRUE(host.seeks.isEmpty());
        EXPECT_EQ(host.time, 60);
        EXPECT_EQ(host.selection, (TimelineSection{48, 75}));
    }

    // A quarter of the way along the screen lane: a quarter of the recording.
    const double w = host.view->contentWidth();
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(qRound(G::sideInset + w / 4), G::rulerHeight + 20));
    ASSERT_EQ(host.seeks.size(), 1);
    EXPECT_NEAR(host.seeks.last(), 125.0 / 4, 125 / w);
    EXPECT_EQ(host.selection, (TimelineSection{20, 48}));

    QTest::mouseClick(content, Qt::LeftButton, {}, lanePoint(host, TimelineLane::camera, 100));
    EXPECT_NEAR(host.seeks.last(), 100, 125 / w);
    EXPECT_EQ(host.selection, (TimelineSection{75, 118}));
    EXPECT_TRUE(host.inspectors.isEmpty());
    EXPECT_EQ(host.commits, 0);
    EXPECT_EQ(host.writes, 0);
}

TEST(TimelineLanesView, MarkerBlocksSeekToTheirStartAndOpenTheirPanel)
{
    CaptureProject project = busyRecording();
    project.edits.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(40, CameraLayout::pip)};
    TimelineHost host(project, 0);
    showAt(*host.view, 900);
    TimelineContentView* content = contentOf(*host.view);

    struct Case {
        const char* what;
        TimelineLane lane;
        double at;
        double seek;
        QString inspector;
    };
    // Captions at 8 and 50, zoom markers at 30 and 80, a note at 12 and a click cue at 62.
    const Case cases[] = {
        {"a layout block", TimelineLane::layout, 45, 40, {}},
        {"a caption", TimelineLane::captions, 52, 50, "captions"},
        {"a zoom marker", TimelineLane::zoom, 85, 80, "zoom"},
        {"a note", TimelineLane::walkthrough, 13, 12, "walkthrough"},
        {"a click cue", TimelineLane::walkthrough, 62.2, 62, "clicks"},
    };
    for (const Case& c : cases) {
        const qsizetype inspectors = host.inspectors.size();
        QTest::mouseClick(content, Qt::LeftButton, {}, lanePoint(host, c.lane, c.at));
        ASSERT_FALSE(host.seeks.isEmpty()) << c.what;
        EXPECT_EQ(host.seeks.takeLast(), c.seek) << c.what;
        EXPECT_TRUE(host.seeks.isEmpty()) << c.what;
        if (c.inspector.isEmpty()) {
            EXPECT_EQ(host.inspectors.size(), inspectors) << c.what;
        } else {
            ASSERT_EQ(host.inspectors.size(), inspectors + 1) << c.what;
            EXPECT_EQ(host.inspectors.last(), c.inspector) << c.what;
        }
    }
    // Only the playhead moved: no edit, no selection.
    EXPECT_EQ(host.commits, 0);
    EXPECT_EQ(host.writes, 0);
    EXPECT_EQ(host.selection, std::nullopt);

    // A press on one caption released on the other is no click, nor is one on the lane's ground.
    QTest::mousePress(content, Qt::LeftButton, {}, lanePoint(host, TimelineLane::captions, 10));
    QTest::mouseRelease(content, Qt::LeftButton, {}, lanePoint(host, TimelineLane::captions, 52));
    QTest::mouseClick(content, Qt::LeftButton, {}, lanePoint(host, TimelineLane::captions, 30));
    EXPECT_TRUE(host.seeks.isEmpty());
}

TEST(TimelineLanesView, LayoutAndWalkthroughBlocksTellWhatAndWhenOnHover)
{
    CaptureProject project = busyRecording();
    TimelineHost host(project, 0);
    showAt(*host.view, 900);
    TimelineContentView* content = contentOf(*host.view);

    struct Case {
        const char* what;
        TimelineLane lane;
        double at;
        QString tip;
    };
    // Those without a tip first: a shown tip lingers a moment after it is hidden.
    const Case cases[] = {
        {"a caption has none", TimelineLane::captions, 10, {}},
        {"a zoom marker has none", TimelineLane::zoom, 32, {}},
        {"nor has the screen lane", TimelineLane::screen, 32, {}},
        {"the default layout", TimelineLane::layout, 70, "Screen from 00:00"},
        {"a note", TimelineLane::walkthrough, 13, "Start here at 00:12"},
        {"a click cue", TimelineLane::walkthrough, 62.2, "Click at 01:02"},
    };
    for (const Case& c : cases) {
        const QPoint at = lanePoint(host, c.lane, c.at);
        QHelpEvent help(QEvent::ToolTip, at, content->mapToGlobal(at));
        QApplication::sendEvent(content, &help);
        if (c.tip.isEmpty()) {
            EXPECT_FALSE(QToolTip::isVisible()) << c.what;
        } else {
            EXPECT_TRUE(QToolTip::isVisible()) << c.what;
            EXPECT_EQ(QToolTip::text(), c.tip) << c.what;
        }
    }
    QToolTip::hideText();
}

// A note comes from the recording's file: its tip shows it as written and never reads a
// file it names.
TEST(TimelineLanesView, ANotesTipShowsItAsWritten)
{
    QTemporaryDir folder;
    PipeTrap trap(folder.filePath("trap"));
    ASSERT_TRUE(trap.made());
    const QStringList notes = textsThatLookLikeHtml(folder.filePath("trap"));
    for (const QString& note : notes) {
        CaptureProject project = busyRecording();
        project.edits.walkthrough = QList<WalkthroughCue>{WalkthroughCue(12, 16, note, false)};
        TimelineHost host(project, 0);
        showAt(*host.view, 900);
        TimelineContentView* content = contentOf(*host.view);
        const QPoint at = lanePoint(host, TimelineLane::walkthrough, 13);
        QHelpEvent help(QEvent::ToolTip, at, content->mapToGlobal(at));
        QApplication::sendEvent(content, &help);
        EXPECT_EQ(shownToolTip(), note + " at 00:12") << note.toStdString();
        QToolTip::hideText();
    }
    EXPECT_FALSE(trap.opened());
}

} // namespace
