#include "guide_recording_fixture.h"

#include <QSignalSpy>

namespace {

const QString overflow =
    QStringLiteral("Actions arrived too quickly. Recording paused; review your last steps before resuming.");
const QString limit = QStringLiteral("100-step limit reached. Stop and start another guide.");
const QString unavailable =
    QStringLiteral("Click monitoring is unavailable. Check that Kelvoran runs on X11 and try again.");

TEST_F(GuideRecording, BeginningStartsCleanAndShowsThePanelOnlyWhenAsked)
{
    begin(0, true);
    EXPECT_TRUE(recorder->recording());
    EXPECT_FALSE(recorder->paused());
    EXPECT_FALSE(recorder->finishing());
    EXPECT_EQ(recorder->pendingActions(), 0);
    EXPECT_EQ(recorder->status(), "Click inside your selected area. Review screenshots before sharing.");
    EXPECT_EQ(panels, 1);
    EXPECT_TRUE(keys.watching());

    recorder->finishRecording();
    EXPECT_FALSE(recorder->recording());
    EXPECT_FALSE(keys.watching());
    EXPECT_FALSE(clicks.press(PointerClick{}));
    recorder->beginRecording(region, false, [this] { return shots.take(); });
    EXPECT_EQ(panels, 1);
}

TEST_F(GuideRecording, ElevenActionsDuringOneCaptureQueueTenThenPause)
{
    begin();
    act();
    ASSERT_EQ(shots.waiting(), 1);
    for (int i = 0; i < 10; ++i)
        act();
    EXPECT_EQ(recorder->pendingActions(), 11);
    EXPECT_FALSE(recorder->paused());
    act();
    EXPECT_EQ(recorder->problem(), overflow);
    EXPECT_TRUE(recorder->paused());
    // The running capture still counts until it ends; its picture is stale then.
    EXPECT_EQ(recorder->pendingActions(), 11);
    shots.release();
    settle();
    EXPECT_EQ(recorder->pendingActions(), 0);
    EXPECT_EQ(shots.asked, 1);
    EXPECT_TRUE(recorder->guide().steps.isEmpty());
}

TEST_F(GuideRecording, QueuedActionsAreCapturedOneAfterAnother)
{
    begin();
    act(clickOn("One"));
    act(clickOn("Two"));
    act(clickOn("Three"));
    EXPECT_EQ(recorder->pendingActions(), 3);
    EXPECT_EQ(shots.asked, 1); // one capture at a time
    releaseAndSettle();
    EXPECT_EQ(shots.asked, 2);
    EXPECT_EQ(recorder->pendingActions(), 2);
    releaseAndSettle();
    releaseAndSettle();
    settle();
    EXPECT_EQ(instructions(), QStringList({"Click One.", "Click Two.", "Click Three."}));
    EXPECT_EQ(recorder->status(), "Step 3 captured.");
    EXPECT_EQ(readGuide(path("Recorded.kelvguide")).steps.size(), 3);
}

TEST_F(GuideRecording, The100thStepIsTheLast)
{
    begin(99);
    act();
    act();
    releaseAndSettle();
    EXPECT_EQ(recorder->guide().steps.size(), 100);
    EXPECT_EQ(recorder->status(), limit);
    EXPECT_TRUE(recorder->paused());
    EXPECT_EQ(shots.asked, 1);
    EXPECT_EQ(recorder->pendingActions(), 0);
    EXPECT_EQ(readGuide(path("Recorded.kelvguide")).steps.size(), 100);
}

TEST_F(GuideRecording, PausingWhileAScreenshotIsOnItsWayAddsNothing)
{
    begin();
    act();
    recorder->togglePause();
    EXPECT_TRUE(recorder->paused());
    act(); // ignored while paused
    shots.release();
    settle();
    EXPECT_TRUE(recorder->guide().steps.isEmpty());
    EXPECT_EQ(shots.asked, 1);

    recorder->togglePause();
    EXPECT_FALSE(recorder->paused());
    EXPECT_EQ(recorder->status(), "Click to capture the next step.");
    act();
    releaseAndSettle();
    EXPECT_EQ(recorder->guide().steps.size(), 1);
}

TEST_F(GuideRecording, TypingBeforeAClickBecomesTheEarlierStep)
{
    begin();
    auto field = std::make_shared<FakeAccessibleElement>();
    field->roleValue = AccessibleRole::textField;
    field->frame = QRectF(150, 200, 100, 20);
    field->nameValue = "Name";
    field->text = "Ada";
    tree.focused = field;
    ASSERT_TRUE(keys.press(PressedKey{}));
    QCoreApplication::sendPostedEvents();
    // A press in the middle of the area, delivered from the watcher as from its thread.
    PointerClick press;
    press.position = QPointF(300, 250);
    ASSERT_TRUE(clicks.press(press));
    EXPECT_EQ(shots.asked, 0); // the press reaches the recorder on the main thread
    ASSERT_TRUE(waitUntil([&] { return shots.asked == 1; }));
    EXPECT_EQ(recorder->pendingActions(), 2);
    releaseAndSettle();
    releaseAndSettle();
    // The plain click is read for nearby text; nothing is found.
    ASSERT_TRUE(recognizer.waitFor(1));
    recognizer.answer(QString());
    settle();
    ASSERT_EQ(recorder->guide().steps.size(), 2);
    EXPECT_TRUE(recorder->guide().steps[0].actionEvidence->contains("typing"));
    EXPECT_TRUE(recorder->guide().steps[0].instruction.contains("Name"));
    EXPECT_EQ(recorder->guide().steps[1].click, QPointF(0.5, 0.5));
    // Typing after the end of the recording is not watched.
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(recorder->guide().steps.size(), 2);
}

TEST_F(GuideRecording, PressesOutsideTheAreaAreNotSteps)
{
    begin();
    PointerClick press;
    press.position = QPointF(50, 50);
    ASSERT_TRUE(clicks.press(press));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shots.asked, 0);
}

TEST_F(GuideRecording, FinishingWaitsForEveryQueuedActionThenEndsOnce)
{
    const QString at = begin();
    act();
    act();
    act();
    act();
    recorder->finishRecording();
    EXPECT_TRUE(recorder->finishing());
    EXPECT_TRUE(recorder->recording());
    EXPECT_EQ(recorder->status(), "Finishing captured actions…");
    recorder->addManualStep(); // refused while finishing
    EXPECT_EQ(recorder->pendingActions(), 4);
    for (int i = 0; i < 3; ++i) {
        releaseAndSettle();
        EXPECT_TRUE(recorder->recording());
        EXPECT_EQ(finished, 0);
    }
    releaseAndSettle();
    settle();
    EXPECT_FALSE(recorder->recording());
    EXPECT_FALSE(recorder->finishing());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(recorder->guide().steps.size(), 4);
    EXPECT_EQ(readGuide(at).steps.size(), 4);
    recorder->finishRecording();
    EXPECT_EQ(finished, 1);
}

TEST_F(GuideRecording, StepPicturesAreScaledToTheirLongerSide)
{
    struct Case {
        QSize in;
        QSize out;
    };
    const Case cases[] = {
        {{3000, 2000}, {1600, 1067}},
        {{2000, 3000}, {1067, 1600}},
        {{800, 600}, {800, 600}},
        {{1600, 900}, {1600, 900}},
        {{1601, 1}, {1600, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in.width()) + "x" + testing::PrintToString(c.in.height()));
        EXPECT_EQ(StepGuideRecorder::stepImageSize(c.in), c.out);
    }

    begin();
    act();
    releaseAndSettle(GuideFixtures::picture(3000, 2000));
    act();
    releaseAndSettle(GuideFixtures::picture(800, 600));
    settle();
    ASSERT_EQ(recorder->guide().steps.size(), 2);
    EXPECT_EQ(QImage::fromData(recorder->guide().steps[0].imagePNG).size(), QSize(1600, 1067));
    EXPECT_EQ(QImage::fromData(recorder->guide().steps[1].imagePNG).size(), QSize(800, 600));
}

TEST_F(GuideRecording, NearbyTextRewritesAnUnlabelledClickUnlessTheUserEditedIt)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "untouched");
        recognizer.images.clear();
        const QString at = begin();
        // Beside the line the reader finds, at the picture's top-left corner.
        act(clickOn(QString(), QPointF(0.02, 0.03)));
        shots.release();
        ASSERT_TRUE(recognizer.waitFor(1));
        ASSERT_EQ(recorder->guide().steps.size(), 1);
        const GuideStep first = recorder->guide().steps[0];
        EXPECT_EQ(first.instruction, "Click the highlighted control.");
        if (edited) {
            StepGuide guide = recorder->guide();
            guide.steps[0].instruction = "Press the blue button.";
            recorder->setGuide(guide);
        }
        recognizer.answer("Export");
        settle();
        const GuideStep step = recorder->guide().steps[0];
        if (edited) {
            EXPECT_EQ(step.instruction, "Press the blue button.");
            EXPECT_EQ(step.actionEvidence, first.actionEvidence);
        } else {
            EXPECT_TRUE(step.instruction.contains("Export")) << step.instruction.toStdString();
            EXPECT_TRUE(step.actionEvidence->contains("Export"));
            EXPECT_EQ(readGuide(at).steps[0].instruction, step.instruction);
        }
        recorder->finishRecording();
    }
}

TEST_F(GuideRecording, LabelledClicksTypingAndProtectedFieldsAreNotRead)
{
    GuideActionContext typed = clickOn("Name");
    typed.kind = "typing";
    GuideActionContext secret = clickOn(QString());
    secret.secure = true;
    begin();
    for (const GuideActionContext& context : {clickOn("Save"), typed, secret, manual()})
        act(context);
    for (int i = 0; i < 4; ++i)
        releaseAndSettle();
    settle();
    EXPECT_EQ(recorder->guide().steps.size(), 4);
    EXPECT_TRUE(recognizer.images.isEmpty());
}

TEST_F(GuideRecording, FailuresPauseWithTheirTextAndKeepTheSteps)
{
    struct Case {
        const char* name;
        std::function<void(HeldShots&)> fail;
        QString problem;
    };
    const Case cases[] = {
        {"screenshot", [](HeldShots& s) { s.fail("The window is gone."); },
         "Capture failed. The window is gone."},
        {"picture", [](HeldShots& s) { s.release(QImage()); },
         "Capture failed. Screenshot could not be saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->setProblem(QString());
        begin(2);
        act();
        act();
        c.fail(shots);
        settle();
        EXPECT_EQ(recorder->problem(), c.problem);
        EXPECT_TRUE(recorder->paused());
        EXPECT_TRUE(recorder->recording());
        EXPECT_EQ(recorder->guide().steps.size(), 2);
        EXPECT_EQ(shots.asked, 1);
        shots.asked = 0;
        recorder->finishRecording();
    }
}

TEST_F(GuideRecording, AFailureAfterAPauseIsDroppedSilently)
{
    begin();
    act();
    recorder->pauseRecording();
    shots.fail("Too late.");
    settle();
    EXPECT_EQ(recorder->problem(), QString());
}

TEST_F(GuideRecording, AFailedSavePausesAndKeepsTheStepInMemory)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    const QString at = path("gone/Recorded.kelvguide");
    writeGuide(at, titled("Recorded", 1));
    recorder->open(at);
    recorder->beginRecording(region, false, [this] { return shots.take(); });
    ASSERT_TRUE(QDir(path("gone")).removeRecursively());
    act();
    releaseAndSettle();
    settle();
    EXPECT_TRUE(recorder->problem().startsWith("Guide could not be saved. ")) << recorder->problem().toStdString();
    EXPECT_TRUE(recorder->paused());
    EXPECT_EQ(recorder->guide().steps.size(), 2);
}

TEST_F(GuideRecording, ManualStepsAimAtTheLastClickAndWaitForWords)
{
    begin(1);
    StepGuide guide = recorder->guide();
    guide.steps[0].click = QPointF(0.2, 0.7);
    recorder->setGuide(guide);
    recorder->addManualStep();
    releaseAndSettle();
    settle();
    ASSERT_EQ(recorder->guide().steps.size(), 2);
    EXPECT_EQ(recorder->guide().steps[1].click, QPointF(0.2, 0.7));
    EXPECT_EQ(recorder->guide().steps[1].instruction, "Describe the action shown in this step.");

    recorder->togglePause();
    recorder->addManualStep();
    EXPECT_EQ(shots.asked, 1);
}

TEST_F(GuideRecording, ALongRecordedTextIsCutSoTheGuideStillOpens)
{
    const QString at = begin();
    act(clickOn(QString(2000, QChar('x'))));
    releaseAndSettle();
    settle();
    ASSERT_EQ(recorder->guide().steps.size(), 1);
    EXPECT_LE(recorder->guide().steps[0].instruction.size(), 500);
    recorder->finishRecording();
    recorder->open(at);
    EXPECT_EQ(recorder->problem(), QString());
    EXPECT_EQ(recorder->guide().steps.size(), 1);
}

TEST_F(GuideRecording, AWatcherThatCannotStartEndsTheGuideAtOnce)
{
    for (const bool clicksFail : {true, false}) {
        SCOPED_TRACE(clicksFail ? "clicks" : "keys");
        clicks.available = !clicksFail;
        keys.available = clicksFail;
        finished = 0;
        const QString at = begin(1, true);
        EXPECT_EQ(recorder->problem(), unavailable);
        EXPECT_FALSE(recorder->recording());
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(panels, 0);
        EXPECT_EQ(readGuide(at).steps.size(), 1);
    }
}

TEST_F(GuideRecording, DraftingFollowsFinishingOnlyWithLocalAIOn)
{
    for (const bool consent : {true, false}) {
        SCOPED_TRACE(consent ? "on" : "off");
        defaults.setBool(IntelligenceConsent::key, consent);
        model.calls.clear();
        begin();
        act(clickOn("Save"));
        releaseAndSettle();
        settle();
        recorder->finishRecording();
        EXPECT_EQ(recorder->drafting(), consent);
        if (consent) {
            ASSERT_TRUE(waitUntil([&] { return !model.calls.isEmpty(); }));
            recorder->cancelDrafting();
            ASSERT_TRUE(waitUntil([&] { return !recorder->drafting(); }));
        }
    }
}

TEST_F(GuideRecording, ARecorderGoneMidCaptureIsNotTouched)
{
    begin();
    act();
    recorder.reset();
    shots.release();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shots.waiting(), 0);
}

} // namespace
