// The timeline pane driven as a user drives it: the ruler, the handles, the buttons and the
// split shortcut, against a host that owns the project.
#include "timeline_host.h"

#include "timeline/timeline_content_view.h"
#include "timeline/trim_handle_view.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

namespace {

TimelineContentView* contentOf(VideoTimeline& view)
{
    return view.findChild<TimelineContentView*>();
}

// A point of the content at time t on the ruler.
QPoint rulerPoint(VideoTimeline& view, double t)
{
    const double x = t / view.duration() * view.contentWidth() + 20;
    return QPoint(qRound(x), 15);
}

void showAt(VideoTimeline& view, int width)
{
    view.resize(width, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

void sendMove(QWidget* widget, QPoint local)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(local), widget->mapToGlobal(QPointF(local)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(VideoTimelineView, ARulerPressAndDragSeekAndSelectWithoutCommitting)
{
    CaptureProject project = recordingOf(10);
    project.edits.splitPoints = QList<double>{5};
    TimelineHost host(project);
    showAt(*host.view, 700);
    TimelineContentView* content = contentOf(*host.view);

    QTest::mousePress(content, Qt::LeftButton, {}, rulerPoint(*host.view, 2.5));
    ASSERT_EQ(host.seeks.size(), 1);
    EXPECT_NEAR(host.seeks.last(), 2.5, 0.05);
    EXPECT_EQ(host.selection, (TimelineSection{0, 5}));

    sendMove(content, rulerPoint(*host.view, 7.5));
    EXPECT_NEAR(host.seeks.last(), 7.5, 0.05);
    EXPECT_EQ(host.selection, (TimelineSection{5, 10}));

    // Past either end of the content the drag seeks the ends themselves.
    sendMove(content, QPoint(content->width() + 300, 15));
    EXPECT_EQ(host.seeks.last(), 10);
    EXPECT_EQ(host.selection, std::nullopt);
    sendMove(content, QPoint(-300, 15));
    EXPECT_EQ(host.seeks.last(), 0);
    EXPECT_EQ(host.selection, (TimelineSection{0, 5}));
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(-300, 15));

    // Once released, moving over the ruler no longer scrubs; a press below the lanes does not either.
    const qsizetype seeks = host.seeks.size();
    sendMove(content, rulerPoint(*host.view, 4));
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(rulerPoint(*host.view, 4).x(), 80));
    EXPECT_EQ(host.seeks.size(), seeks);
    EXPECT_EQ(host.commits, 0);
    EXPECT_EQ(host.writes, 0);
}

TEST(VideoTimelineView, CtrlBSplitsAtThePlayheadAndCommitsOnce)
{
    TimelineHost host(recordingOf(10), 4.0);
    showAt(*host.view, 700);
    host.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.view.get()));
    auto* split = host.view->findChild<QToolButton*>(QStringLiteral("split"));
    EXPECT_EQ(split->toolTip(), QStringLiteral("Split at the playhead. Move to another point to make another split."));

    QTest::keyClick(host.view.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(host.project.edits.splitPoints, QList<double>{4.0});
    EXPECT_EQ(host.selection, (TimelineSection{4, 10}));
    EXPECT_EQ(host.commits, 1);

    host.time = 4.02;
    host.view->setTime(4.02);
    EXPECT_FALSE(split->isEnabled());
    EXPECT_EQ(split->toolTip(), QStringLiteral("Already split here. Move the playhead to another point to split again."));
    QTest::keyClick(host.view.get(), Qt::Key_B, Qt::ControlModifier);
    host.view->splitAtPlayhead(); // called directly too: a refused split changes nothing
    EXPECT_EQ(host.project.edits.splitPoints, QList<double>{4.0});
    EXPECT_EQ(host.commits, 1);

    host.view->setTime(0.05);
    EXPECT_EQ(split->toolTip(),
              QStringLiteral("Move inside the yellow trim handles to split, or reset trim to edit the full recording."));
}

TEST(VideoTimelineView, AHandleDragWritesEveryMoveAndCommitsOnceAtTheEnd)
{
    TimelineHost host(recordingOf(10), 3);
    host.selection = TimelineSection{0, 10};
    showAt(*host.view, 700);
    TimelineContentView* content = contentOf(*host.view);
    TrimHandleView* end = content->handle(false);
    const double w = host.view->contentWidth();

    QTest::mousePress(end, Qt::LeftButton, {}, QPoint(7, 20));
    for (const double t : {9.0, 8.0, 7.0}) {
        const QPoint inContent(qRound(20 + t / 10 * w), 60);
        sendMove(end, end->mapFrom(content, inContent));
    }
    EXPECT_GE(host.writes, 3);
    EXPECT_EQ(host.commits, 0);
    EXPECT_NEAR(host.project.edits.end, 7, 0.05);
    EXPECT_EQ(host.selection, std::nullopt);
    // The handle follows the trim.
    EXPECT_NEAR(end->geometry().center().x(), 20 + 0.7 * w, 2);

    QTest::mouseRelease(end, Qt::LeftButton, {}, end->rect().center());
    EXPECT_EQ(host.commits, 1);
    EXPECT_NEAR(host.seeks.last(), host.project.edits.end - 0.034, 1e-9);

    // The start handle dragged past the end stops a tenth before it.
    TrimHandleView* start = content->handle(true);
    QTest::mousePress(start, Qt::LeftButton, {}, QPoint(7, 20));
    sendMove(start, start->mapFrom(content, QPoint(content->width() - 5, 60)));
    QTest::mouseRelease(start, Qt::LeftButton, {}, QPoint(7, 20));
    EXPECT_NEAR(host.project.edits.start, host.project.edits.end - 0.1, 1e-9);
    EXPECT_EQ(host.commits, 2);
}

TEST(VideoTimelineView, DeleteSectionFollowsWhatWouldRemainAndRestoreBringsAllBack)
{
    CaptureProject project = recordingOf(10);
    project.edits.splitPoints = QList<double>{9.9};
    TimelineHost host(project);
    showAt(*host.view, 700);
    auto* remove = host.view->findChild<QToolButton*>(QStringLiteral("deleteSection"));
    QWidget* removedRow = host.view->findChild<QWidget*>(QStringLiteral("removedSections"));
    EXPECT_FALSE(remove->isEnabled()); // nothing selected
    EXPECT_FALSE(removedRow->isVisible());

    host.view->selectSection(3);
    ASSERT_EQ(host.selection, (TimelineSection{0, 9.9}));
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(host.project.edits.removedRanges.has_value());
    EXPECT_EQ(host.project.edits.removedRanges->size(), 1);
    EXPECT_EQ(host.commits, 1);
    EXPECT_EQ(host.selection, std::nullopt);
    EXPECT_TRUE(removedRow->isVisible());

    host.view->selectSection(9.95);
    ASSERT_EQ(host.selection, (TimelineSection{9.9, 10}));
    EXPECT_FALSE(remove->isEnabled()); // nothing would be left

    // The deleted section can be selected and deleted again: a second range, both restored.
    host.view->selectSection(3);
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(host.project.edits.removedRanges->size(), 2);

    QTest::mouseClick(removedRow->findChild<QToolButton*>(QStringLiteral("restore")), Qt::LeftButton);
    ASSERT_TRUE(host.project.edits.removedRanges.has_value());
    EXPECT_TRUE(host.project.edits.removedRanges->isEmpty());
    EXPECT_FALSE(removedRow->isVisible());
    EXPECT_EQ(host.commits, 3);
}

TEST(VideoTimelineView, TheHandlesAreAdjustableForKeysAndAssistiveTechnology)
{
    TimelineHost host(recordingOf(10), 2);
    showAt(*host.view, 700);
    TrimHandleView* start = contentOf(*host.view)->handle(true);
    TrimHandleView* end = contentOf(*host.view)->handle(false);

    QAccessibleInterface* startItem = QAccessible::queryAccessibleInterface(start);
    ASSERT_NE(startItem, nullptr);
    EXPECT_EQ(startItem->text(QAccessible::Name), QStringLiteral("Trim start"));
    EXPECT_EQ(startItem->text(QAccessible::Value), QStringLiteral("00:00.00"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(end)->text(QAccessible::Name), QStringLiteral("Trim end"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(end)->text(QAccessible::Value), QStringLiteral("00:10.00"));

    start->setFocus();
    QTest::keyClick(start, Qt::Key_Right);
    QTest::keyClick(start, Qt::Key_Right);
    EXPECT_NEAR(host.project.edits.start, 0.2, 1e-9);
    EXPECT_EQ(host.commits, 2);
    EXPECT_EQ(startItem->text(QAccessible::Value), QStringLiteral("00:00.20"));

    ASSERT_NE(startItem->actionInterface(), nullptr);
    startItem->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(host.project.edits.start, 0.1, 1e-9);
    EXPECT_EQ(host.commits, 3);
    ASSERT_NE(startItem->valueInterface(), nullptr);
    EXPECT_NEAR(startItem->valueInterface()->currentValue().toDouble(), 0.1, 1e-9);

    // Stepping moves neither the playhead nor the selection.
    EXPECT_TRUE(host.seeks.isEmpty());
}

TEST(VideoTimelineView, TheRulerAndTheNamedLanesAreElementsOfTheirOwn)
{
    TimelineHost host(busyRecording(), 60);
    showAt(*host.view, 700);
    TimelineContentView* content = contentOf(*host.view);
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(content);
    ASSERT_NE(item, nullptr);
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(QAccessible::Name);
    EXPECT_EQ(names, QStringList({"Timeline ruler", "Screen video track", "Camera video track", "Microphone waveform",
                                  "Computer audio waveform", "Walkthrough overlays", "Trim start", "Trim end"}));
    EXPECT_EQ(item->indexOfChild(item->child(2)), 2);
    // The camera lane lies under the screen lane and its gap.
    const QRect camera = item->child(2)->rect();
    EXPECT_EQ(camera.top() - item->child(1)->rect().top(), 47);
    EXPECT_EQ(camera.height(), 42);
    EXPECT_EQ(item->child(2)->parent()->object(), content);

    // A project without a camera has no camera element.
    host.project = recordingOf(10);
    host.view->refresh();
    EXPECT_EQ(item->childCount(), 4);
    EXPECT_EQ(item->child(1)->text(QAccessible::Name), QStringLiteral("Screen video track"));
}

TEST(VideoTimelineView, ItsZoomAndMediaOutliveTheHostsUpdates)
{
    TimelineHost host(recordingOf(10));
    int loads = 0;
    host.view->setMediaLoad([&loads] { ++loads; });
    EXPECT_EQ(loads, 1);
    showAt(*host.view, 700);
    TimelineContentView* content = contentOf(*host.view);
    const double narrow = host.view->contentWidth();

    auto* zoom = host.view->findChild<QSlider*>(QStringLiteral("zoom"));
    zoom->setValue(zoom->maximum());
    EXPECT_EQ(host.view->zoom(), 6);
    EXPECT_DOUBLE_EQ(host.view->contentWidth(), 6 * narrow);
    EXPECT_EQ(content->width(), qCeil(6 * narrow + 40));

    host.view->setMicrophoneWave({{0.5f}, 3});
    host.project.edits.start = 1;
    host.view->refresh();
    host.view->setTime(5);
    EXPECT_EQ(host.view->zoom(), 6);
    EXPECT_EQ(contentOf(*host.view), content);
    EXPECT_EQ(host.view->microphoneWave().duration, 3);
    EXPECT_EQ(loads, 1);

    host.project.id = QUuid::createUuid();
    host.view->refresh();
    EXPECT_EQ(loads, 2);
}

TEST(VideoTimelineView, ThePlayheadSliderSeeksAndSelectsAndResetTrimRestoresTheWholeRecording)
{
    CaptureProject project = recordingOf(10);
    project.edits.start = 2;
    project.edits.end = 8;
    TimelineHost host(project);
    showAt(*host.view, 700);
    auto* playhead = host.view->findChild<QSlider*>(QStringLiteral("playhead"));
    EXPECT_EQ(playhead->accessibleName(), QStringLiteral("Playhead"));
    playhead->setValue(playhead->maximum() / 2);
    EXPECT_NEAR(host.seeks.last(), 5, 1e-9);
    EXPECT_EQ(host.selection, (TimelineSection{2, 8}));
    EXPECT_EQ(host.commits, 0);

    auto* reset = host.view->findChild<QToolButton*>(QStringLiteral("resetTrim"));
    ASSERT_TRUE(reset->isEnabled());
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(host.project.edits.start, 0);
    EXPECT_EQ(host.project.edits.end, 10);
    EXPECT_EQ(host.selection, std::nullopt);
    EXPECT_EQ(host.commits, 1);
    EXPECT_FALSE(reset->isEnabled());
}

} // namespace
