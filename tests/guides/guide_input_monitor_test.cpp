#include "guides/guide_input_monitor.h"

#include "support/fake_accessibility_tree.h"
#include "support/fake_key_presses.h"
#include "support/fake_screen_capture.h"
#include "guide_fixtures.h"
#include "manual_clock.h"
#include "model/kelv_error.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Element = std::shared_ptr<FakeAccessibleElement>;

constexpr qint64 otherProcess = 4242;

Element element(AccessibleRole role, QRectF frame, QString name = {}, QString text = {})
{
    auto e = std::make_shared<FakeAccessibleElement>();
    e->roleValue = role;
    e->frame = frame;
    e->nameValue = std::move(name);
    e->text = std::move(text);
    return e;
}

PressedKey key(PressedKey::Key k = PressedKey::Key::other)
{
    PressedKey press;
    press.key = k;
    return press;
}

// A 1000 × 800 display; the region source covers (100, 100, 400 × 300) of it.
class GuideInputMonitorTest : public testing::Test {
protected:
    GuideInputMonitorTest()
    {
        ShareableDisplay display;
        display.displayID = 1;
        display.frame = QRect(0, 0, 1000, 800);
        screen.content.displays = {display};
        region.region.displayID = 1;
        region.region.rect = QRectF(100, 100, 400, 300);
    }

    void start(const CaptureSource& source)
    {
        ASSERT_TRUE(monitor.start(source, [this](const GuideActionContext& c) { delivered.append(c); }));
    }
    // Presses a key and lets the hop to the main thread arrive.
    void press(const PressedKey& k)
    {
        ASSERT_TRUE(keys.press(k));
        QCoreApplication::sendPostedEvents();
    }
    void typeWord(int letters = 4)
    {
        for (int i = 0; i < letters; ++i) {
            press(key());
            clock.advance(100ms);
        }
    }
    // A window source on window 7, whose owner is another process.
    CaptureSource windowSource(QRectF frame = QRectF(50, 50, 600, 400))
    {
        CaptureSource source;
        source.windowID = 7;
        source.windowFrame = frame;
        screen.frames[7] = frame;
        ShareableWindow window;
        window.windowID = 7;
        window.frame = frame;
        window.owningApplication = RunningApplication{otherProcess, "Form", "Form"};
        screen.content.windows = {window};
        return source;
    }

    FakeAccessibilityTree tree;
    FakeKeyPresses keys;
    FakeScreenCapture screen;
    ManualClock clock;
    GuideInputMonitor monitor{tree, keys, screen, clock.after()};
    CaptureSource region;
    QList<GuideActionContext> delivered;
};

TEST_F(GuideInputMonitorTest, ABurstOfTypingBecomesOneActionAfterTheQuietSpell)
{
    start(region);
    tree.focused = element(AccessibleRole::textField, QRectF(150, 200, 100, 20), "Name", "Ada");
    typeWord();
    clock.advance(GuideInputMonitor::quiet - 100ms - 1ms); // 0.649 s after the last key
    EXPECT_TRUE(delivered.isEmpty());
    clock.advance(1ms);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].kind, "typing");
    EXPECT_EQ(delivered[0].label, "Name");
    EXPECT_EQ(delivered[0].visibleValue, "Ada");
    EXPECT_FALSE(delivered[0].secure);
    // The field's centre (200, 210) in the area (100, 100, 400 × 300).
    EXPECT_DOUBLE_EQ(delivered[0].point.x(), 0.25);
    EXPECT_DOUBLE_EQ(delivered[0].point.y(), 110.0 / 300.0);
    clock.advance(5s);
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(GuideInputMonitorTest, TypingInAnotherFieldDeliversTheFirstAtItsFirstKey)
{
    start(region);
    const Element a = element(AccessibleRole::textField, QRectF(150, 200, 100, 20), "First", "one");
    const Element b = element(AccessibleRole::textArea, QRectF(150, 300, 100, 60), "Second", "two");
    tree.focused = a;
    typeWord();
    tree.focused = b;
    press(key());
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].label, "First");
    EXPECT_EQ(delivered[0].visibleValue, "one");
    clock.advance(GuideInputMonitor::quiet);
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[1].label, "Second");
    EXPECT_EQ(delivered[1].visibleValue, "two");
}

TEST_F(GuideInputMonitorTest, AnEndingKeyDeliversAtOnceAndDoesNothingWithNothingPending)
{
    start(region);
    tree.focused = element(AccessibleRole::textField, QRectF(150, 200, 100, 20), "Search", "kelvoran");
    press(key(PressedKey::Key::ending));
    clock.advance(2s);
    EXPECT_TRUE(delivered.isEmpty());

    typeWord();
    press(key(PressedKey::Key::ending));
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].visibleValue, "kelvoran");
    clock.advance(2s);
    EXPECT_EQ(delivered.size(), 1); // the quiet spell that was running delivers nothing more
}

TEST_F(GuideInputMonitorTest, ShortcutsArrowsAndKeysIntoKelvoranAreNotTyping)
{
    struct Case {
        const char* name;
        PressedKey press;
        bool counts;
    };
    auto with = [](PressedKey::Key k, bool ctrl, bool alt, bool super, bool own = false) {
        PressedKey p;
        p.key = k;
        p.ctrl = ctrl;
        p.alt = alt;
        p.super = super;
        p.ownProcess = own;
        return p;
    };
    using K = PressedKey::Key;
    const Case cases[] = {
        {"a letter", with(K::other, false, false, false), true},
        {"Ctrl+V", with(K::paste, true, false, false), true},
        {"an arrow", with(K::arrow, false, false, false), false},
        {"Ctrl+S", with(K::other, true, false, false), false},
        {"Alt+F", with(K::other, false, true, false), false},
        {"Super+E", with(K::other, false, false, true), false},
        {"Super+Ctrl+V", with(K::paste, true, false, true), false},
        {"Alt+Ctrl+V", with(K::paste, true, true, false), false},
        {"a letter into Kelvoran", with(K::other, false, false, false, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        start(region);
        tree.focused = element(AccessibleRole::textField, QRectF(150, 200, 100, 20), "Name", "x");
        press(c.press);
        clock.advance(2s);
        EXPECT_EQ(delivered.size(), c.counts ? 1 : 0);
    }
}

TEST_F(GuideInputMonitorTest, ResetDropsStopAndDisablingSilence)
{
    start(region);
    tree.focused = element(AccessibleRole::textField, QRectF(150, 200, 100, 20), "Name", "x");
    typeWord();
    monitor.reset();
    clock.advance(2s);
    monitor.flush();
    EXPECT_TRUE(delivered.isEmpty());

    typeWord();
    monitor.setEnabled(false);
    clock.advance(2s);
    monitor.flush();
    EXPECT_TRUE(delivered.isEmpty());
    press(key());
    monitor.setEnabled(true);
    monitor.flush();
    EXPECT_TRUE(delivered.isEmpty()); // keys while disabled leave nothing behind

    typeWord();
    monitor.stop();
    EXPECT_FALSE(keys.watching());
    EXPECT_FALSE(tree.following);
    clock.advance(2s);
    monitor.flush();
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_FALSE(monitor.enabled());
}

TEST_F(GuideInputMonitorTest, KeysQueuedBeforeAStopAreDropped)
{
    start(region);
    tree.focused = element(AccessibleRole::textField, QRectF(150, 200, 100, 20), "Name", "x");
    ASSERT_TRUE(keys.press(key())); // still on its way to the main thread
    monitor.stop();
    start(region);
    QCoreApplication::sendPostedEvents();
    clock.advance(2s);
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(GuideInputMonitorTest, OnlyTextFieldsInTheAreaAndInFrontCount)
{
    struct Case {
        const char* name;
        AccessibleRole role;
        QRectF frame;
        bool coveredByAnotherWindow;
        bool counts;
    };
    const Case cases[] = {
        {"a text field", AccessibleRole::textField, QRectF(100, 100, 100, 20), false, true},
        {"a text area", AccessibleRole::textArea, QRectF(100, 100, 100, 60), false, true},
        {"a combo box", AccessibleRole::comboBox, QRectF(100, 100, 100, 20), false, true},
        {"a button", AccessibleRole::button, QRectF(100, 100, 100, 20), false, false},
        {"a field outside the window", AccessibleRole::textField, QRectF(700, 100, 100, 20), false, false},
        {"a field behind another window", AccessibleRole::textField, QRectF(100, 100, 100, 20), true, false},
        {"a field with no extents", AccessibleRole::textField, QRectF(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        const CaptureSource source = windowSource();
        if (c.coveredByAnotherWindow) {
            ShareableWindow front;
            front.windowID = 9;
            front.frame = QRectF(120, 90, 200, 100);
            screen.content.windows.prepend(front);
        }
        start(source);
        tree.focused = element(c.role, c.frame, "Field", "x");
        if (c.frame.isNull())
            tree.focused->frame.reset();
        typeWord();
        clock.advance(2s);
        EXPECT_EQ(delivered.size(), c.counts ? 1 : 0);
    }
}

TEST_F(GuideInputMonitorTest, AFieldOutsideARegionOrWithoutFocusGivesNothing)
{
    start(region);
    tree.focused = element(AccessibleRole::textField, QRectF(600, 200, 100, 20), "Name", "x");
    typeWord();
    tree.focused.reset();
    typeWord();
    clock.advance(2s);
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(GuideInputMonitorTest, ProtectedFieldsKeepTheirLabelAndTextBack)
{
    struct Case {
        const char* name;
        AccessibleRole role;
        QString label;
    };
    const Case cases[] = {
        {"a password field", AccessibleRole::passwordText, "Login"},
        {"Card Number", AccessibleRole::textField, "Card Number"},
        {"credit card", AccessibleRole::textField, "Your Credit Card"},
        {"passcode", AccessibleRole::textField, "PASSCODE"},
        {"secret", AccessibleRole::textArea, "Shared secret"},
        {"security code", AccessibleRole::textField, "Security code (CVC)"},
        {"password in a label", AccessibleRole::textField, "New password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        start(region);
        const Element field = element(c.role, QRectF(150, 200, 100, 20), c.label, "hunter2");
        tree.focused = field;
        typeWord();
        clock.advance(GuideInputMonitor::quiet);
        ASSERT_EQ(delivered.size(), 1);
        const GuideActionContext& d = delivered[0];
        EXPECT_EQ(d.kind, "typing");
        EXPECT_TRUE(d.secure);
        EXPECT_TRUE(d.label.isEmpty());
        EXPECT_TRUE(d.visibleValue.isEmpty());
        EXPECT_EQ(field->textReads, 0);
        EXPECT_EQ(d.fallbackInstruction(), "Enter your password or private information.");
        EXPECT_EQ(d.prompt(), "Protected field. Do not describe or infer its contents.");
    }
}

TEST_F(GuideInputMonitorTest, AFieldThatChangedBeforeDeliveryComesWithoutItsText)
{
    struct Case {
        const char* name;
        std::function<void(FakeAccessibleElement&)> change;
    };
    const Case cases[] = {
        {"vanished", [](FakeAccessibleElement& e) { e.frame.reset(); }},
        {"moved out of the area", [](FakeAccessibleElement& e) { e.frame = QRectF(800, 600, 50, 20); }},
        {"became protected", [](FakeAccessibleElement& e) { e.roleValue = AccessibleRole::passwordText; }},
        {"relabelled as protected", [](FakeAccessibleElement& e) { e.nameValue = "Password"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        start(region);
        const Element field = element(AccessibleRole::textField, QRectF(150, 200, 100, 20), "Note", "visible");
        tree.focused = field;
        typeWord();
        c.change(*field);
        clock.advance(GuideInputMonitor::quiet);
        ASSERT_EQ(delivered.size(), 1);
        EXPECT_EQ(delivered[0].label, "Note");
        EXPECT_TRUE(delivered[0].visibleValue.isEmpty());
        EXPECT_EQ(field->textReads, 0);
    }
}

TEST_F(GuideInputMonitorTest, TheVisibleValueIsCutAndPrivateTextStaysOutOfTheEvidence)
{
    start(region);
    const QString flag = QString::fromUtf8("\U0001F1E9\U0001F1EA"); // one character, four units
    tree.focused = element(AccessibleRole::textField, QRectF(150, 200, 100, 20), "Contact",
                           "write to ada@example.org " + flag.repeated(300));
    typeWord();
    clock.advance(GuideInputMonitor::quiet);
    ASSERT_EQ(delivered.size(), 1);
    const GuideActionContext& d = delivered[0];
    EXPECT_EQ(d.visibleValue, "write to ada@example.org " + flag.repeated(240 - 25));
    EXPECT_EQ(d.prompt(), "Action: typing\nControl label: Contact\nVisible field text: [private identifier omitted]\n"
                          "Text near click in captured image (not a verified control label): ");
    EXPECT_EQ(d.fallbackInstruction(), "Enter text in Contact.");
}

TEST_F(GuideInputMonitorTest, AClickReadsTheControlUnderItInTheFrontWindow)
{
    // Kelvoran's own windows in front, such as the frame around a recorded display, let
    // presses through to the window below.
    for (const bool ownFrameInFront : {false, true}) {
        SCOPED_TRACE(ownFrameInFront ? "under Kelvoran's recording frame" : "nothing in front");
        tree.queries.clear();
        const CaptureSource source = windowSource();
        if (ownFrameInFront) {
            ShareableWindow frame;
            frame.windowID = 11;
            frame.frame = QRectF(-4, -4, 1008, 808);
            frame.owningApplication = RunningApplication{QCoreApplication::applicationPid(), "Kelvoran", "Kelvoran"};
            screen.content.windows.prepend(frame);
        }
        tree.atPoint = element(AccessibleRole::button, QRectF(100, 100, 80, 30), "Save");
        const GuideActionContext c = monitor.context(QPointF(0.1, 0.2), source);
        EXPECT_EQ(c.kind, "click");
        EXPECT_EQ(c.label, "Save");
        EXPECT_EQ(c.point, QPointF(0.1, 0.2)); // the click's own point, not the control's centre
        EXPECT_EQ(c.fallbackInstruction(), "Click Save.");
        ASSERT_EQ(tree.queries.size(), 1);
        EXPECT_EQ(tree.queries[0].point, QPointF(50 + 60, 50 + 80));
        EXPECT_EQ(tree.queries[0].processID, otherProcess);
        EXPECT_EQ(tree.queries[0].windowFrame, QRectF(50, 50, 600, 400));
    }
}

TEST_F(GuideInputMonitorTest, AClickWithoutAReadableControlIsAPlainClick)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"no element", [this] { tree.atPoint.reset(); }},
        {"a window without an owner", [this] { screen.content.windows[0].owningApplication.reset(); }},
        {"no window list", [this] { screen.contentError = std::make_exception_ptr(KelvError("No X11 session.")); }},
        {"a window that left the screen", [this] { screen.frames.remove(7); }},
        {"a control centred behind another window", [this] {
             ShareableWindow front;
             front.windowID = 9;
             front.frame = QRectF(120, 120, 100, 100);
             screen.content.windows.prepend(front);
             tree.atPoint->frame = QRectF(100, 100, 80, 80); // clicked at its corner, centred under 9
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureSource source = windowSource();
        screen.contentError = nullptr;
        tree.atPoint = element(AccessibleRole::button, QRectF(100, 100, 80, 30), "Save");
        c.arrange();
        const GuideActionContext context = monitor.context(QPointF(0.1, 0.1), source);
        GuideActionContext expected;
        expected.point = QPointF(0.1, 0.1);
        EXPECT_EQ(context, expected);
        EXPECT_EQ(context.fallbackInstruction(), "Click the highlighted control.");
    }
}

TEST_F(GuideInputMonitorTest, TheCaptureAreaFollowsTheSource)
{
    struct Case {
        const char* name;
        CaptureSource source;
        QRectF area;
    };
    CaptureSource scaled = region;
    scaled.region.scale = 2;
    auto filter = std::make_shared<ContentFilter>();
    filter->display.frame = QRect(1000, 0, 800, 600);
    filter->pointPixelScale = 2;
    CaptureSource second = region;
    second.filter = filter;
    CaptureSource cropped = windowSource(QRectF(50, 50, 600, 400));
    cropped.windowCrop = QRectF(0.5, 0.25, 0.5, 0.5);
    CaptureSource gone = cropped;
    gone.windowID = 8;
    const Case cases[] = {
        {"a region", region, QRectF(100, 100, 400, 300)},
        {"a region at twice the pixels", scaled, QRectF(200, 200, 800, 600)},
        {"a region on a second display", second, QRectF(1200, 200, 800, 600)},
        {"a cropped window", cropped, QRectF(350, 150, 300, 200)},
        {"a window off screen", gone, QRectF()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monitor.screenRect(c.source), c.area) << c.name;
}

} // namespace
