#include "app/app_lifecycle.h"

#include "support/fake_app_controls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString generalRefusal = "Finish your active capture or export before quitting so it can be saved.";
const QString recordingRefusal = "Stop your recording before quitting so the files can be saved.";

class AppLifecycleTest : public testing::Test {
protected:
    FakeAppControls model;
    int quits = 0;
    AppLifecycle lifecycle{&model, [this] { ++quits; }};
};

TEST_F(AppLifecycleTest, AnyRunningWorkRefusesEveryQuitWithTheGeneralMessage)
{
    struct Case {
        const char* what;
        void (*set)(FakeAppControls&);
    };
    const Case cases[] = {
        {"recording", [](FakeAppControls& m) { m.recordingValue = true; }},
        {"busy", [](FakeAppControls& m) { m.busyValue = true; }},
        {"exporting", [](FakeAppControls& m) { m.exportingValue = true; }},
        {"counting down", [](FakeAppControls& m) { m.countdownValue = 1; }},
        {"scrolling", [](FakeAppControls& m) { m.scrollCountValue = 1; }},
    };
    for (const Case& c : cases) {
        FakeAppControls busy;
        c.set(busy);
        lifecycle.setModel(&busy);
        EXPECT_FALSE(lifecycle.terminationReply()) << c.what;
        lifecycle.requestQuit();
        EXPECT_EQ(busy.errors, (QStringList{generalRefusal, generalRefusal})) << c.what;
        EXPECT_EQ(busy.calls.count("showMainWindow"), 2) << c.what;
    }
    EXPECT_EQ(quits, 0);
}

TEST_F(AppLifecycleTest, IdleQuitsAtOnce)
{
    EXPECT_TRUE(lifecycle.terminationReply());
    lifecycle.requestQuit();
    lifecycle.quitFromMenu();
    EXPECT_EQ(quits, 2);
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST_F(AppLifecycleTest, WithoutAModelQuittingIsNeverRefused)
{
    lifecycle.setModel(nullptr);
    EXPECT_TRUE(lifecycle.terminationReply());
    lifecycle.quitFromMenu();
    lifecycle.reopen();
    EXPECT_EQ(quits, 1);
}

TEST_F(AppLifecycleTest, TheTrayQuitNamesTheRecording)
{
    model.recordingValue = true;
    lifecycle.quitFromMenu();
    EXPECT_EQ(model.errors, QStringList{recordingRefusal});
    EXPECT_EQ(model.calls.last(), "showMainWindow");

    // Other work gets the general message from the same item.
    FakeAppControls scrolling;
    scrolling.scrollCountValue = 2;
    lifecycle.setModel(&scrolling);
    lifecycle.quitFromMenu();
    EXPECT_EQ(scrolling.errors, QStringList{generalRefusal});
    EXPECT_EQ(quits, 0);
}

TEST_F(AppLifecycleTest, ReopenShowsTheMainWindow)
{
    lifecycle.reopen();
    EXPECT_EQ(model.calls, QStringList{"showMainWindow"});
}

TEST_F(AppLifecycleTest, TerminationStopsARecordingAndQuitsOnceItIsSaved)
{
    model.recordingValue = true;
    lifecycle.stopThenQuit();
    EXPECT_EQ(model.calls, QStringList{"stopRecording"});
    QCoreApplication::processEvents();
    QDeadlineTimer wait(200);
    while (!wait.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(quits, 0) << "still saving";

    model.recordingValue = false;
    QDeadlineTimer done(2000);
    while (quits == 0 && !done.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(quits, 1);
}

TEST_F(AppLifecycleTest, TerminationDuringACountdownCancelsTheSetup)
{
    model.countdownValue = 2;
    lifecycle.stopThenQuit();
    EXPECT_EQ(model.calls, QStringList{"cancelRecordingSetup"});
    model.countdownValue = 0;
    QDeadlineTimer done(2000);
    while (quits == 0 && !done.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(quits, 1);
}

TEST_F(AppLifecycleTest, TerminationSavesAScrollingScreenshotOnceAFrameInProgressIsDone)
{
    auto spinUntil = [](const std::function<bool()>& done, int ms) {
        QDeadlineTimer wait(ms);
        while (!done() && !wait.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    model.scrollCountValue = 2;
    model.busyValue = true; // a frame is being added
    lifecycle.stopThenQuit();
    spinUntil([] { return false; }, 200);
    EXPECT_TRUE(model.calls.isEmpty()) << "the frame in progress comes first";
    EXPECT_EQ(quits, 0);

    model.busyValue = false;
    spinUntil([&] { return !model.calls.isEmpty(); }, 2000);
    EXPECT_EQ(model.calls, QStringList{"saveScrollingScreenshotBeforeQuit"});
    model.busyValue = true; // saving
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(quits, 0) << "still saving";

    // Saved or not, the page is asked for once and the application quits.
    model.busyValue = false;
    spinUntil([&] { return quits > 0; }, 2000);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(model.calls, QStringList{"saveScrollingScreenshotBeforeQuit"});
}

TEST_F(AppLifecycleTest, TerminationWhenIdleQuitsAtOnce)
{
    lifecycle.stopThenQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(model.calls.isEmpty());
}

} // namespace

namespace {

TEST(AppLifecycleModel, TheReferenceIsWeak)
{
    auto* model = new FakeAppControls;
    model->recordingValue = true;
    AppLifecycle lifecycle(model, [] {});
    EXPECT_FALSE(lifecycle.terminationReply());
    delete model;
    EXPECT_EQ(lifecycle.model(), nullptr);
    EXPECT_TRUE(lifecycle.terminationReply());
}

} // namespace
