#include "ui/shortcut_recorder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the owner sees, in order.
struct Owner {
    QStringList calls;
    QList<Shortcut> changes;
};

std::unique_ptr<ShortcutRecorder> makeRecorder(Owner& owner)
{
    const Shortcut old{18, 6144, QString::fromUtf8("⌃⌥1")};
    return std::make_unique<ShortcutRecorder>(
        old, [&owner](bool on) { owner.calls << (on ? "listening" : "idle"); },
        [&owner](const Shortcut& s) {
            owner.calls << "change";
            owner.changes << s;
        });
}

void press(QWidget& w, int qtKey, Qt::KeyboardModifiers mods, quint32 keysym = 0)
{
    QKeyEvent event(QEvent::KeyPress, qtKey, mods, 0, keysym, 0);
    QApplication::sendEvent(&w, &event);
}

TEST(ShortcutRecorder, AClickListensAndAnAcceptedKeyReportsThenStops)
{
    Owner owner;
    auto recorder = makeRecorder(owner);
    EXPECT_EQ(recorder->displayText(), "Ctrl+Alt+1");
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(recorder.get(), &click);
    EXPECT_TRUE(recorder->listening());
    EXPECT_EQ(recorder->displayText(), QString::fromUtf8("Press shortcut…"));

    press(*recorder, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(recorder->listening());
    // The owner stores the change before editing ends, so the next registration uses it.
    EXPECT_EQ(owner.calls, (QStringList{"listening", "change", "idle"}));
    ASSERT_EQ(owner.changes.size(), 1);
    EXPECT_EQ(owner.changes[0], (Shortcut{0, 4608, QString::fromUtf8("⌃⇧A")}));
    // The recorder keeps showing what the owner gives back, not what was pressed.
    EXPECT_EQ(recorder->displayText(), "Ctrl+Alt+1");
    recorder->updateShortcut(owner.changes[0]);
    EXPECT_EQ(recorder->displayText(), "Ctrl+Shift+A");
}

TEST(ShortcutRecorder, RefusedKeysShowTheHintAndKeepListening)
{
    struct Case {
        const char* what;
        int qtKey;
        Qt::KeyboardModifiers mods;
        quint32 keysym;
    };
    const Case cases[] = {
        {"shift-A", Qt::Key_A, Qt::ShiftModifier, 0},
        {"Return alone", Qt::Key_Return, Qt::NoModifier, 0},
        {"a key with no stored code", Qt::Key_VolumeUp, Qt::ControlModifier, 0x1008ff13},
    };
    for (const Case& c : cases) {
        Owner owner;
        auto recorder = makeRecorder(owner);
        recorder->startListening();
        press(*recorder, c.qtKey, c.mods, c.keysym);
        EXPECT_TRUE(recorder->listening()) << c.what;
        EXPECT_EQ(recorder->hint(), "Use a modifier or F-key") << c.what;
        EXPECT_EQ(recorder->displayText(), "Use a modifier or F-key") << c.what;
        EXPECT_TRUE(owner.changes.isEmpty()) << c.what;
    }
}

TEST(ShortcutRecorder, ModifierPressesWaitForTheKey)
{
    Owner owner;
    auto recorder = makeRecorder(owner);
    recorder->startListening();
    press(*recorder, Qt::Key_Control, Qt::ControlModifier, 0xffe3);
    press(*recorder, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, 0xffe9);
    EXPECT_TRUE(recorder->listening());
    EXPECT_FALSE(recorder->hint());
    press(*recorder, Qt::Key_5, Qt::ControlModifier | Qt::AltModifier, '5');
    ASSERT_EQ(owner.changes.size(), 1);
    EXPECT_EQ(owner.changes[0], (Shortcut{23, 6144, QString::fromUtf8("⌃⌥5")}));
}

TEST(ShortcutRecorder, NativeSymbolsDecideTheKey)
{
    struct Case {
        const char* what;
        int qtKey;
        Qt::KeyboardModifiers mods;
        quint32 keysym;
        Shortcut expected;
    };
    const Case cases[] = {
        {"shifted digit is the digit's key",
         Qt::Key_Exclam,
         Qt::ControlModifier | Qt::ShiftModifier,
         '!',
         {18, 4608, QString::fromUtf8("⌃⇧!")}},
        {"F5 alone", Qt::Key_F5, Qt::NoModifier, 0xffc2, {96, 0, "F5"}},
        {"Print alone", Qt::Key_Print, Qt::NoModifier, 0xff61, {105, 0, "Print Screen / F13"}},
        {"super-Return", Qt::Key_Return, Qt::MetaModifier, 0xff0d, {36, 256, QString::fromUtf8("⌘Return")}},
        {"Insert has no characters", Qt::Key_Insert, Qt::ControlModifier, 0xff63, {114, 4096, QString::fromUtf8("⌃Key 114")}},
        {"keypad 7 with Num Lock off",
         Qt::Key_Home,
         Qt::AltModifier | Qt::KeypadModifier,
         0xff95,
         {89, 2048, QString::fromUtf8("⌥7")}},
    };
    for (const Case& c : cases) {
        Owner owner;
        auto recorder = makeRecorder(owner);
        recorder->startListening();
        press(*recorder, c.qtKey, c.mods, c.keysym);
        ASSERT_EQ(owner.changes.size(), 1) << c.what;
        EXPECT_EQ(owner.changes[0], c.expected) << c.what;
    }
}

TEST(ShortcutRecorder, EscapeCancelsWithAnyModifiers)
{
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)}) {
        Owner owner;
        auto recorder = makeRecorder(owner);
        recorder->startListening();
        press(*recorder, Qt::Key_Escape, mods, 0xff1b);
        EXPECT_FALSE(recorder->listening());
        EXPECT_EQ(owner.calls, (QStringList{"listening", "idle"}));
        EXPECT_EQ(recorder->shortcut.label, QString::fromUtf8("⌃⌥1"));
    }
}

TEST(ShortcutRecorder, ListeningNeverOutlivesTheControl)
{
    Owner owner;
    {
        auto recorder = makeRecorder(owner);
        recorder->show();
        press(*recorder, Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(owner.calls.isEmpty()) << "keys are ignored while idle";
        recorder->startListening();
        recorder->hide();
        EXPECT_FALSE(recorder->listening());
        recorder->startListening();
    }
    EXPECT_EQ(owner.calls, (QStringList{"listening", "idle", "listening", "idle"}));
}

TEST(ShortcutRecorder, MenuShortcutsReachTheRecorderOnlyWhileListening)
{
    Owner owner;
    auto recorder = makeRecorder(owner);
    QKeyEvent idle(QEvent::ShortcutOverride, Qt::Key_N, Qt::ControlModifier);
    idle.ignore();
    QApplication::sendEvent(recorder.get(), &idle);
    EXPECT_FALSE(idle.isAccepted());

    recorder->startListening();
    QKeyEvent listening(QEvent::ShortcutOverride, Qt::Key_N, Qt::ControlModifier);
    listening.ignore();
    QApplication::sendEvent(recorder.get(), &listening);
    EXPECT_TRUE(listening.isAccepted());
}

TEST(ShortcutRecorder, DrawsItsText)
{
    Owner owner;
    auto recorder = makeRecorder(owner);
    recorder->resize(recorder->sizeHint());
    const QImage idle = recorder->grab().toImage();
    recorder->startListening();
    const QImage listening = recorder->grab().toImage();
    EXPECT_NE(idle, listening);
}

} // namespace
