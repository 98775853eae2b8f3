#pragma once

#include "capture/recording_click_monitor.h"
#include "guide_recorder_fixture.h"
#include "guides/guide_file.h"
#include "guides/guide_input_monitor.h"
#include "manual_clock.h"
#include "model/kelv_error.h"
#include "support/event_wait.h"
#include "support/fake_accessibility_tree.h"
#include "support/fake_key_presses.h"
#include "support/fake_pointer_clicks.h"
#include "support/fake_screen_capture.h"
#include "support/held_text_recognizer.h"

#include <QSignalSpy>

#include <coroutine>
#include <memory>

// Screenshots the test hands out (or fails) one at a time, in the order they were asked for.
class HeldShots {
public:
    int asked = 0;

    Task<QImage> take()
    {
        ++asked;
        auto shot = std::make_shared<Shot>();
        waiting_.append(shot);
        co_await Gate{shot.get()};
        if (shot->failure)
            throw KelvError(*shot->failure);
        co_return shot->image;
    }
    int waiting() const { return int(waiting_.size()); }
    void release(const QImage& image = GuideFixtures::picture(320, 200))
    {
        ASSERT_FALSE(waiting_.isEmpty());
        const auto shot = waiting_.takeFirst();
        shot->image = image;
        shot->waiter.resume();
    }
    void fail(const QString& reason)
    {
        ASSERT_FALSE(waiting_.isEmpty());
        const auto shot = waiting_.takeFirst();
        shot->failure = reason;
        shot->waiter.resume();
    }
    // Fails every shot still asked for, so the captures that wait for one can end.
    void failAll()
    {
        while (!waiting_.isEmpty())
            fail(QStringLiteral("The test ended."));
    }

private:
    struct Shot {
        std::coroutine_handle<> waiter;
        QImage image;
        std::optional<QString> failure;
    };
    // A plain pointer: the shot outlives the wait, and the compiler copes badly with
    // temporaries that own things in an awaited expression.
    struct Gate {
        Shot* shot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { shot->waiter = h; }
        void await_resume() const noexcept {}
    };
    QList<std::shared_ptr<Shot>> waiting_;
};

inline GuideActionContext manual()
{
    GuideActionContext context;
    context.kind = QStringLiteral("manual");
    return context;
}

inline GuideActionContext clickOn(QString label, QPointF point = {0.5, 0.5})
{
    GuideActionContext context;
    context.label = std::move(label);
    context.point = point;
    return context;
}

// A recorder watching fake clicks and keys on a 1000 × 800 display; the guide records the
// region (100, 100, 400 × 300) of it.
class GuideRecording : public GuideRecorderTest {
protected:
    GuideRecording()
    {
        ShareableDisplay display;
        display.displayID = 1;
        display.frame = QRect(0, 0, 1000, 800);
        screen.content.displays = {display};
        region.region.displayID = 1;
        region.region.rect = QRectF(100, 100, 400, 300);
        attach();
    }
    ~GuideRecording() override
    {
        // The recorder stops the watchers it was given, so it goes before them; then the
        // captures it cancelled get what they wait for and end.
        recorder.reset();
        shots.failAll();
        while (recognizer.waiting() > 0)
            recognizer.fail();
        QCoreApplication::sendPostedEvents();
    }

    void attach()
    {
        recorder->setRecordingServices(
            {clickMonitor, typing, [](CaptureSource) -> Task<QImage> { throw KelvError("no screen here"); },
             &recognizer, [this]() -> std::unique_ptr<QObject> {
                 ++panels;
                 return std::make_unique<QObject>();
             }});
    }

    // Opens a guide of `steps` steps and starts recording into it.
    QString begin(int steps = 0, bool showsPanel = false)
    {
        const QString at = opened(QStringLiteral("Recorded.kelvguide"), titled(QStringLiteral("Recorded"), steps));
        recorder->beginRecording(region, showsPanel, [this] { return shots.take(); }, [this] { ++finished; });
        return at;
    }
    void act(const GuideActionContext& context = manual()) { recorder->handleAction(context, region); }
    // Hands out the next screenshot and waits until its capture has ended.
    void releaseAndSettle(const QImage& image = GuideFixtures::picture(320, 200))
    {
        const int before = shots.asked;
        const qsizetype steps = recorder->guide().steps.size();
        shots.release(image);
        ASSERT_TRUE(waitUntil([&] {
            return recorder->guide().steps.size() > steps || shots.asked > before || recorder->pendingActions() == 0;
        }));
    }
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return recorder->pendingActions() == 0 && shots.waiting() == 0; }));
    }
    QStringList instructions() const
    {
        QStringList all;
        for (const GuideStep& step : recorder->guide().steps)
            all.append(step.instruction);
        return all;
    }

    FakePointerClicks clicks;
    FakeKeyPresses keys;
    FakeScreenCapture screen;
    FakeAccessibilityTree tree;
    ManualClock clock;
    RecordingClickMonitor clickMonitor{clicks, screen};
    GuideInputMonitor typing{tree, keys, screen, clock.after()};
    HeldTextRecognizer recognizer;
    HeldShots shots;
    CaptureSource region;
    int panels = 0;
    int finished = 0;
};
