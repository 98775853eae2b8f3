#include "video-editor/playback_fakes.h"
#include "video-editor/video_editor_fakes.h"
#include "video-editor/video_editor_state.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An editor on screen over a scripted player and a gated composer. The first build is let
// through unless asked otherwise.
struct Playback {
    explicit Playback(CaptureProject project = recordingOf(60), bool finishFirstBuild = true)
        : state(host, player, std::move(project))
    {
        state.setPreviewCompose(composer.compose());
        state.appear();
        if (finishFirstBuild) {
            composer.release(0);
            player.complete();
        }
        player.seeks.clear();
    }
    ~Playback()
    {
        if (state.appeared())
            state.disappear();
    }
    void at(double seconds)
    {
        state.seek(seconds);
        player.complete();
    }
    void edit(const std::function<void(VideoEdits&)>& change)
    {
        CaptureProject p = state.project();
        change(p.edits);
        state.setProject(p);
    }
    bool playing() const { return player.rate() > 0; }

    FakeVideoEditorHost host;
    ScriptedPreviewPlayer player;
    GatedComposer composer;
    VideoEditorState state;
};

CaptureProject trimmed(double start, double end, double duration = 60)
{
    CaptureProject p = recordingOf(duration);
    p.edits.start = start;
    p.edits.end = end;
    return p;
}

TEST(PreviewPlayback, PlayRestartsAtTheTrimStartOnlyOnceItsSeekFinished)
{
    struct Case {
        const char* name;
        double time;
        bool restarts;
    };
    // Trimmed to 2 s ... 50 s of a 60 s recording.
    const Case cases[] = {
        {"before the trim start", 1, true},
        {"within a media tick of the trim end", 50 - 1.0 / 120000, true},
        {"at the trim end", 50, true},
        {"past the trim end", 55, true},
        {"in the middle", 20, false},
        {"at the trim start", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playback e(trimmed(2, 50));
        e.at(c.time);
        e.player.seeks.clear();
        e.state.togglePlayback();
        if (!c.restarts) {
            EXPECT_TRUE(e.playing()) << "plays from the playhead at once";
            EXPECT_TRUE(e.player.seeks.isEmpty());
            EXPECT_DOUBLE_EQ(e.state.time(), c.time);
            continue;
        }
        EXPECT_DOUBLE_EQ(e.state.time(), 2);
        ASSERT_EQ(e.player.seeks, QList<double>{2});
        EXPECT_FALSE(e.playing()) << "waits for the seek";
        e.player.complete();
        EXPECT_TRUE(e.playing());
    }
}

TEST(PreviewPlayback, AnInterruptedRestartDoesNotPlay)
{
    Playback e(trimmed(2, 50));
    e.at(1);
    e.state.togglePlayback();
    // The scrubber moves the playhead before the seek to the trim start is done.
    e.state.seek(30);
    e.player.complete();
    EXPECT_FALSE(e.playing());
    e.state.togglePlayback();
    EXPECT_TRUE(e.playing()) << "30 s lies inside the trim";
    e.state.togglePlayback();
    EXPECT_FALSE(e.playing()) << "the same key pauses";
}

TEST(PreviewPlayback, TicksSkipRemovedSectionsOnePerTickAndStopAtTheTrimEnd)
{
    CaptureProject project = trimmed(0, 50);
    // Two sections that touch, and one that runs past the trim end.
    project.edits.removedRanges = QList<RemovedRange>{RemovedRange(10, 12), RemovedRange(12, 14), RemovedRange(30, 55)};
    Playback e(project);
    ASSERT_TRUE(e.player.tick);
    EXPECT_DOUBLE_EQ(e.player.tickInterval, 0.1);

    // Paused, a tick only moves the playhead.
    e.player.tick(10.5);
    EXPECT_DOUBLE_EQ(e.state.time(), 10.5);
    EXPECT_TRUE(e.player.seeks.isEmpty());

    e.player.play();
    e.player.tick(10.5);
    EXPECT_EQ(e.player.seeks, QList<double>{12}) << "to the end of the first section";
    EXPECT_DOUBLE_EQ(e.state.time(), 12);
    e.player.tick(12);
    EXPECT_EQ(e.player.seeks, (QList<double>{12, 14})) << "the touching one takes a second tick";
    EXPECT_TRUE(e.playing());
    e.player.tick(20);
    EXPECT_EQ(e.player.seeks.size(), 2) << "nothing removed at 20 s";

    e.player.tick(31);
    EXPECT_EQ(e.player.seeks.last(), 50) << "a section past the trim end jumps to the trim end";
    EXPECT_FALSE(e.playing()) << "and pauses in the same tick";
    EXPECT_TRUE(e.state.playbackControlsShown()) << "paused at the end, the controls stay";
}

TEST(PreviewPlayback, PlayingIntoTheTrimEndPauses)
{
    Playback e(trimmed(0, 40));
    e.at(39);
    e.state.togglePlayback();
    ASSERT_TRUE(e.playing());
    e.player.tick(39.95);
    EXPECT_TRUE(e.playing());
    e.player.tick(40.02);
    EXPECT_FALSE(e.playing());
    EXPECT_DOUBLE_EQ(e.state.time(), 40.02);
}

TEST(PreviewPlayback, FiveSecondSkipsPauseAndStayInsideTheTrim)
{
    struct Case {
        double time;
        bool forward;
        double expected;
    };
    const Case cases[] = {
        {3, false, 2}, {10, false, 5}, {58, true, 60}, {40, true, 45}, {1, false, 2}, {1, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << (c.forward ? " forward" : " back"));
        Playback e(trimmed(2, 60, 70));
        e.at(c.time);
        e.player.play();
        const int pauses = e.player.pauses;
        c.forward ? e.state.skipForward() : e.state.skipBackward();
        EXPECT_GT(e.player.pauses, pauses);
        EXPECT_FALSE(e.playing());
        EXPECT_DOUBLE_EQ(e.state.time(), c.expected);
        EXPECT_EQ(e.player.seeks.last(), c.expected);
    }
}

TEST(PreviewPlayback, ScrubbingPausesKeepsTicksOffTheTimeAndDoesNotResume)
{
    Playback e;
    e.at(5);
    e.state.togglePlayback();
    ASSERT_TRUE(e.playing());
    e.state.scrubbingChanged(true);
    EXPECT_FALSE(e.playing());
    EXPECT_TRUE(e.state.scrubbing());
    e.state.scrub(20);
    EXPECT_DOUBLE_EQ(e.state.time(), 20);
    e.player.tick(7);
    EXPECT_DOUBLE_EQ(e.state.time(), 20) << "the observer leaves the playhead alone while scrubbing";
    e.state.scrubbingChanged(false);
    EXPECT_FALSE(e.playing()) << "releasing does not resume";
    e.player.tick(20.1);
    EXPECT_DOUBLE_EQ(e.state.time(), 20.1);
}

TEST(PreviewPlayback, ScrubberRunsToTheDurationAtLeastAHundredth)
{
    EXPECT_DOUBLE_EQ(Playback(recordingOf(0)).state.scrubberEnd(), 0.01);
    EXPECT_DOUBLE_EQ(Playback(recordingOf(0.005)).state.scrubberEnd(), 0.01);
    EXPECT_DOUBLE_EQ(Playback(recordingOf(42.5)).state.scrubberEnd(), 42.5);
}

TEST(PreviewPlayback, ARebuildSeeksToThePlayheadLiftedToTheFirstTrimmedScreenFrame)
{
    struct Case {
        double time;
        double start;
        double expected;
    };
    const Case cases[] = {{0, 4, 4.034}, {0, 0, 0.534}, {10, 0, 10}, {10, 4, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time << ", trim start " << c.start);
        CaptureProject project = trimmed(c.start, 60);
        project.screen->offset = 0.5;
        Playback e(project);
        e.at(c.time);
        e.player.seeks.clear();
        e.state.commitAndRebuild();
        EXPECT_TRUE(e.state.loading());
        EXPECT_EQ(e.player.pauses > 0, true);
        // A playhead moved while the composer works is set back.
        e.state.seek(33);
        e.player.seeks.clear();
        e.composer.release(1);
        ASSERT_EQ(e.player.seeks.size(), 1);
        EXPECT_NEAR(e.player.seeks.first(), c.expected, 1e-9);
        EXPECT_NEAR(e.state.time(), c.expected, 1e-9);
        EXPECT_FALSE(e.state.loading());
        EXPECT_EQ(e.player.items.size(), 2);
    }
}

TEST(PreviewPlayback, AnEditDuringARebuildReplacesTheItemOnceWithoutError)
{
    Playback e(recordingOf(60), false);
    ASSERT_EQ(e.composer.builds.size(), 1);
    EXPECT_TRUE(e.state.loading());
    e.edit([](VideoEdits& edits) { edits.start = 3; });
    e.state.commitAndRebuild();
    ASSERT_EQ(e.composer.builds.size(), 2);
    EXPECT_EQ(e.composer.builds[1]->project.edits.start, 3) << "the newer build has the edit";
    e.composer.release(0);
    EXPECT_TRUE(e.player.items.isEmpty()) << "the superseded build is dropped";
    EXPECT_TRUE(e.state.loading());
    e.composer.release(1);
    EXPECT_EQ(e.player.items.size(), 1);
    EXPECT_TRUE(e.host.errors.isEmpty());
    EXPECT_FALSE(e.state.loading());
    EXPECT_EQ(e.composer.builds[1]->folder, e.host.folder);
}

TEST(PreviewPlayback, ABuildThatFailsSaysWhyAndKeepsThePreviousPicture)
{
    Playback e;
    ASSERT_EQ(e.player.items.size(), 1);
    e.state.commitAndRebuild();
    e.composer.release(1, QStringLiteral("The screen recording could not be opened."));
    EXPECT_EQ(e.host.errors, QStringList{"The screen recording could not be opened."});
    EXPECT_FALSE(e.state.loading());
    EXPECT_EQ(e.player.items.size(), 1) << "the item shown before stays";
}

TEST(PreviewPlayback, LeavingTheEditorEndsABuildSilently)
{
    Playback e(recordingOf(60), false);
    e.state.disappear();
    e.composer.release(0);
    EXPECT_TRUE(e.player.items.isEmpty());
    EXPECT_TRUE(e.host.errors.isEmpty());
    EXPECT_FALSE(e.player.tick) << "the time observer is removed";
}

TEST(PreviewPlayback, AFailedItemIsReported)
{
    Playback e;
    e.player.fail(std::nullopt);
    e.player.fail(QStringLiteral("The camera recording broke off."));
    EXPECT_EQ(e.host.errors, (QStringList{"The video preview could not be played.", "The camera recording broke off."}));
    EXPECT_FALSE(e.state.loading());
}

TEST(PreviewPlayback, RateChangesShowTheControlsAndCountAsActivity)
{
    Playback e;
    EXPECT_FALSE(e.state.isPlaying()) << "the rate observed at once is 0";
    const int activity = e.state.playbackActivity();
    e.player.play();
    EXPECT_TRUE(e.state.isPlaying());
    EXPECT_TRUE(e.state.playbackControlsVisible());
    EXPECT_EQ(e.state.playbackActivity(), activity + 1);
    e.state.playerRateChanged(2);
    EXPECT_EQ(e.state.playbackActivity(), activity + 1) << "still playing: nothing changes";
    e.state.previewHoverChanged();
    EXPECT_EQ(e.state.playbackActivity(), activity + 2);
}

// The controls hide 2 s after the last activity while playing, unless the pointer rests on
// them or the scrubber is held.
TEST(PreviewPlayback, ControlsHideTwoSecondsAfterPlayUnlessHovered)
{
    Playback e;
    QElapsedTimer clock;
    clock.start();
    e.player.play();
    QTRY_VERIFY_WITH_TIMEOUT(!e.state.playbackControlsVisible(), 5000);
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_FALSE(e.state.playbackControlsShown());

    // The pointer moves over the preview: back, and hidden again 2 s later.
    e.state.previewHoverChanged();
    EXPECT_TRUE(e.state.playbackControlsShown());

    // Resting on the panel keeps it past the 2 s.
    e.state.controlsHoverChanged(true);
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() > 2600, 5000);
    EXPECT_TRUE(e.state.playbackControlsVisible());

    // Leaving it starts the 2 s again.
    e.state.controlsHoverChanged(false);
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!e.state.playbackControlsVisible(), 5000);
    EXPECT_GE(clock.elapsed(), 1900);

    // Paused, they stay.
    e.player.pause();
    EXPECT_TRUE(e.state.playbackControlsShown());
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() > 2600, 5000);
    EXPECT_TRUE(e.state.playbackControlsVisible());
}

} // namespace
