#include "app/hotkeys.h"
#include "ui/key_table.h"

#include "platform/memory_defaults.h"
#include "support/fake_app_controls.h"
#include "support/fake_global_hotkeys.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint32 controlAlt = KeyTable::xControl | KeyTable::xMod1;

class HotkeysTest : public testing::Test {
protected:
    void store(int action, const Shortcut& shortcut)
    {
        defaults.setJson(Hotkeys::settingsKey(action), shortcut.toJson());
    }
    // Runs what the key events queued.
    void deliver() { QCoreApplication::processEvents(); }

    MemoryDefaults defaults;
    FakeGlobalHotkeys desktop;
    std::unique_ptr<FakeAppControls> model = std::make_unique<FakeAppControls>();
    Hotkeys hotkeys{model.get(), desktop, defaults};
};

TEST_F(HotkeysTest, WithNothingStoredTheDefaultsAreControlAltOneToFive)
{
    EXPECT_EQ(Hotkeys::actions(),
              (QStringList{"Screenshot", "Start recording", "Stop recording", "Pause / resume", "Add scroll frame"}));
    const quint32 keyCodes[] = {18, 19, 20, 21, 23};
    for (int action = 0; action < 5; ++action) {
        const Shortcut s = Hotkeys::shortcut(action, defaults);
        EXPECT_EQ(s.key, keyCodes[action]);
        EXPECT_EQ(s.modifiers, 6144u);
        EXPECT_EQ(s.label, QString::fromUtf8("⌃⌥") + QString::number(action + 1));
        EXPECT_EQ(Hotkeys::settingsKey(action), QString("shortcut.%1").arg(action));
    }
    hotkeys.registerHotkeys();
    EXPECT_TRUE(hotkeys.failures().isEmpty());
    EXPECT_TRUE(model->errors.isEmpty());
    QMap<int, FakeGlobalHotkeys::Combination> expected;
    for (int action = 0; action < 5; ++action)
        expected.insert(action, {static_cast<quint32>('1' + action), controlAlt});
    EXPECT_EQ(desktop.grabbed, expected);
}

TEST_F(HotkeysTest, StoredShortcutsReplaceDefaultsAndBrokenOnesAreIgnoredButKept)
{
    store(0, Shortcut{96, 0, "F5"});
    store(1, Shortcut{0, Shortcut::controlKey | Shortcut::shiftKey | Shortcut::commandKey, "x"});
    defaults.setString(Hotkeys::settingsKey(2), "{not json");
    defaults.setJson(Hotkeys::settingsKey(3), QJsonObject{{"key", 1}, {"modifiers", 4096}}); // no label
    defaults.setBool(Hotkeys::settingsKey(4), true);

    EXPECT_EQ(Hotkeys::shortcut(0, defaults), (Shortcut{96, 0, "F5"}));
    EXPECT_EQ(Hotkeys::shortcut(2, defaults), Hotkeys::defaultShortcut(2));
    EXPECT_EQ(Hotkeys::shortcut(3, defaults), Hotkeys::defaultShortcut(3));
    EXPECT_EQ(Hotkeys::shortcut(4, defaults), Hotkeys::defaultShortcut(4));
    EXPECT_EQ(defaults.string(Hotkeys::settingsKey(2)), "{not json") << "nothing is written back";

    hotkeys.registerHotkeys();
    EXPECT_EQ(desktop.grabbed.value(0), (FakeGlobalHotkeys::Combination{0xffc2, 0}));
    EXPECT_EQ(desktop.grabbed.value(1),
              (FakeGlobalHotkeys::Combination{'a', KeyTable::xControl | KeyTable::xShift | KeyTable::xMod4}));
    EXPECT_EQ(desktop.grabbed.value(2), (FakeGlobalHotkeys::Combination{'3', controlAlt}));
}

TEST_F(HotkeysTest, RefusedShortcutsAreReportedOncePerRegistrationInActionOrder)
{
    desktop.heldElsewhere = {{'4', controlAlt}, {'1', controlAlt}};
    hotkeys.registerHotkeys();
    EXPECT_EQ(hotkeys.failures(), (QStringList{"Screenshot", "Pause / resume"}));
    EXPECT_EQ(model->errors, QStringList{"Some shortcuts are already in use: Screenshot, Pause / resume. "
                                         "Choose different keys in Settings."});
    EXPECT_EQ(desktop.grabbed.keys(), (QList<int>{1, 2, 4}));

    // Each run reports afresh; a run without refusals reports nothing.
    desktop.heldElsewhere = {{'2', controlAlt}};
    hotkeys.registerHotkeys();
    EXPECT_EQ(model->errors.last(),
              "Some shortcuts are already in use: Start recording. Choose different keys in Settings.");
    desktop.heldElsewhere.clear();
    hotkeys.registerHotkeys();
    EXPECT_EQ(model->errors.size(), 2);
    EXPECT_TRUE(hotkeys.failures().isEmpty());
    EXPECT_EQ(desktop.grabbed.size(), 5);
}

TEST_F(HotkeysTest, AKeyCodeWithoutAKeyHereIsRefused)
{
    store(2, Shortcut{10, Shortcut::controlKey, QString::fromUtf8("⌃§")});
    hotkeys.registerHotkeys();
    EXPECT_EQ(hotkeys.failures(), QStringList{"Stop recording"});
    EXPECT_FALSE(desktop.grabbed.contains(2));
}

TEST_F(HotkeysTest, PressesRunTheirActionInALaterTurn)
{
    hotkeys.registerHotkeys();
    struct Case {
        char key;
        int scrollCount;
        const char* expected;
    };
    const Case cases[] = {
        {'1', 0, "takeScreenshot(none,new,still)"},
        {'2', 0, "startRecording"},
        {'3', 0, "stopRecording"},
        {'4', 0, "togglePause"},
        {'5', 0, "takeScreenshot(none,new,scrolling)"},
        {'5', 2, "addScrollFrame"},
    };
    for (const Case& c : cases) {
        model->calls.clear();
        model->scrollCountValue = c.scrollCount;
        desktop.press(c.key, controlAlt);
        EXPECT_TRUE(model->calls.isEmpty()) << "the key event returns first";
        deliver();
        EXPECT_EQ(model->calls, QStringList{c.expected}) << c.key;
    }
    model->calls.clear();
    emit desktop.pressed(9); // an id that is no action
    deliver();
    EXPECT_TRUE(model->calls.isEmpty());
}

TEST_F(HotkeysTest, WhileARecorderListensNothingIsRegisteredOrRun)
{
    hotkeys.registerHotkeys();
    desktop.press('1', controlAlt); // queued before editing starts
    hotkeys.setEditing(true);
    EXPECT_TRUE(hotkeys.editingShortcut());
    EXPECT_TRUE(desktop.grabbed.isEmpty());
    deliver();
    EXPECT_TRUE(model->calls.isEmpty());

    // The recorder stores the new shortcut first; registering then waits for editing to end.
    store(0, Shortcut{0, Shortcut::controlKey | Shortcut::shiftKey, QString::fromUtf8("⌃⇧A")});
    const int grabsBefore = desktop.grabCalls;
    hotkeys.registerHotkeys();
    EXPECT_EQ(desktop.grabCalls, grabsBefore);
    hotkeys.setEditing(false);
    EXPECT_FALSE(hotkeys.editingShortcut());
    EXPECT_EQ(desktop.grabbed.value(0), (FakeGlobalHotkeys::Combination{'a', KeyTable::xControl | KeyTable::xShift}));
    desktop.press('a', KeyTable::xControl | KeyTable::xShift);
    deliver();
    EXPECT_EQ(model->calls, QStringList{"takeScreenshot(none,new,still)"});
}

TEST_F(HotkeysTest, RegisteringAgainInstallsOneHandler)
{
    hotkeys.registerHotkeys();
    hotkeys.registerHotkeys();
    desktop.press('2', controlAlt);
    deliver();
    EXPECT_EQ(model->calls, QStringList{"startRecording"});
}

TEST_F(HotkeysTest, WithoutTheModelPressesAndRefusalsAreDropped)
{
    desktop.heldElsewhere = {{'1', controlAlt}};
    hotkeys.registerHotkeys();
    model.reset();
    hotkeys.registerHotkeys();
    EXPECT_EQ(hotkeys.failures(), QStringList{"Screenshot"});
    desktop.press('2', controlAlt);
    deliver(); // nothing to call, nothing to crash
    SUCCEED();
}

} // namespace
