// Hot keys on the test display: grabs, presses sent with xdotool, and refusals when another
// client already holds a combination.
#include "platform/x11/x11_global_hotkeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

// Xlib last: its macros clash with Qt and GoogleTest names.
#include "x11/private_display.h"

namespace {

constexpr quint32 controlAlt = 0x04 | 0x08;

// Key presses go to the fixture's own display: tests running beside each other on one display
// would mix their modifiers.
QByteArray displayName;

void xdotool(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(displayName));
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Runs the event loop until `done` holds or two seconds have passed.
template <typename Done>
bool waitFor(Done done, int ms = 2000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets events that might still arrive come in, for tests that expect none.
void settle()
{
    waitFor([] { return false; }, 300);
}

class GlobalHotkeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        displayName = display.name().toLocal8Bit();
        hotkeys = std::make_unique<X11GlobalHotkeys>(displayName);
        QObject::connect(hotkeys.get(), &GlobalHotkeys::pressed, [this](int id) { pressed << id; });
    }
    void TearDown() override { hotkeys.reset(); }

    PrivateDisplay display;
    std::unique_ptr<X11GlobalHotkeys> hotkeys;
    QList<int> pressed;
};

TEST_F(GlobalHotkeysTest, AGrabbedCombinationReportsItsId)
{
    ASSERT_TRUE(hotkeys->grab(0, '1', controlAlt));
    ASSERT_TRUE(hotkeys->grab(3, '4', controlAlt));
    xdotool({"key", "ctrl+alt+4"});
    xdotool({"key", "ctrl+alt+1"});
    ASSERT_TRUE(waitFor([&] { return pressed.size() >= 2; }));
    EXPECT_EQ(pressed, (QList<int>{3, 0}));

    // Other modifiers make another combination.
    xdotool({"key", "ctrl+alt+shift+1"});
    xdotool({"key", "ctrl+1"});
    settle();
    EXPECT_EQ(pressed.size(), 2);
}

TEST_F(GlobalHotkeysTest, CapsLockAndNumLockDoNotMatter)
{
    ASSERT_TRUE(hotkeys->grab(1, '2', controlAlt));
    for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
        pressed.clear();
        xdotool({"key", lock}); // on
        xdotool({"key", "ctrl+alt+2"});
        const bool got = waitFor([&] { return !pressed.isEmpty(); });
        xdotool({"key", lock}); // off again
        EXPECT_TRUE(got) << lock;
    }
}

TEST_F(GlobalHotkeysTest, ACombinationHeldByAnotherClientIsRefused)
{
    X11GlobalHotkeys other(displayName);
    ASSERT_TRUE(other.grab(7, '3', controlAlt));
    EXPECT_FALSE(hotkeys->grab(2, '3', controlAlt));
    // A refusal leaves nothing half-grabbed: once the other client lets go, it can be taken.
    other.release(7);
    EXPECT_TRUE(hotkeys->grab(2, '3', controlAlt));
    xdotool({"key", "ctrl+alt+3"});
    ASSERT_TRUE(waitFor([&] { return !pressed.isEmpty(); }));
    EXPECT_EQ(pressed.first(), 2);
}

TEST_F(GlobalHotkeysTest, ReleasedAndReplacedGrabs)
{
    ASSERT_TRUE(hotkeys->grab(4, '5', controlAlt));
    hotkeys->release(4);
    xdotool({"key", "ctrl+alt+5"});
    settle();
    EXPECT_TRUE(pressed.isEmpty());

    // Grabbing an id again gives up its old combination.
    ASSERT_TRUE(hotkeys->grab(4, '5', controlAlt));
    ASSERT_TRUE(hotkeys->grab(4, 0xffc2, 0)); // F5 alone
    X11GlobalHotkeys other(displayName);
    EXPECT_TRUE(other.grab(1, '5', controlAlt));
    xdotool({"key", "F5"});
    ASSERT_TRUE(waitFor([&] { return !pressed.isEmpty(); }));
    EXPECT_EQ(pressed, QList<int>{4});
}

TEST_F(GlobalHotkeysTest, WithoutADisplayEveryGrabIsRefused)
{
    X11GlobalHotkeys nowhere(":9999");
    EXPECT_FALSE(nowhere.grab(0, '1', controlAlt));
    nowhere.release(0);
}

TEST_F(GlobalHotkeysTest, UnknownSymbolsAreRefused)
{
    EXPECT_FALSE(hotkeys->grab(0, 0x0fffffff, controlAlt));
}

} // namespace
