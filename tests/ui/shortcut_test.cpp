#include "ui/shortcut.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

struct KeyPressCase {
    const char* what;
    quint32 keyCode;
    Qt::KeyboardModifiers flags;
    QString characters;
    std::optional<Shortcut> expected;
};

class ShortcutKeyPress : public testing::TestWithParam<KeyPressCase> {};

TEST_P(ShortcutKeyPress, BuildsOrRefusesTheShortcut)
{
    const KeyPressCase& c = GetParam();
    const auto shortcut = Shortcut::fromKeyPress(c.keyCode, c.flags, c.characters);
    ASSERT_EQ(shortcut.has_value(), c.expected.has_value()) << c.what;
    if (c.expected) {
        EXPECT_EQ(shortcut->key, c.expected->key) << c.what;
        EXPECT_EQ(shortcut->modifiers, c.expected->modifiers) << c.what;
        EXPECT_EQ(shortcut->label, c.expected->label) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutKeyPress,
    testing::Values(
        KeyPressCase{"shift alone does not qualify", 0, Qt::ShiftModifier, "a", std::nullopt},
        KeyPressCase{"control-shift-A", 0, Qt::ControlModifier | Qt::ShiftModifier, "a",
                     Shortcut{0, 4608, QString::fromUtf8("⌃⇧A")}},
        KeyPressCase{"command-option-space", 49, Qt::MetaModifier | Qt::AltModifier, " ",
                     Shortcut{49, 2304, QString::fromUtf8("⌥⌘Space")}},
        KeyPressCase{"control-option-1 matches the default", 18, Qt::ControlModifier | Qt::AltModifier, "1",
                     Shortcut{18, 6144, QString::fromUtf8("⌃⌥1")}},
        KeyPressCase{"all four modifiers in label order", 3,
                     Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, "f",
                     Shortcut{3, 0x1B00, QString::fromUtf8("⌃⌥⇧⌘F")}},
        KeyPressCase{"F5 alone", 96, Qt::NoModifier, "", Shortcut{96, 0, "F5"}},
        KeyPressCase{"Print Screen alone", 105, Qt::NoModifier, "", Shortcut{105, 0, "Print Screen / F13"}},
        KeyPressCase{"shift-F20 keeps the shift", 90, Qt::ShiftModifier, "", Shortcut{90, 512, QString::fromUtf8("⇧F20")}},
        KeyPressCase{"Return alone is refused", 36, Qt::NoModifier, "\r", std::nullopt},
        KeyPressCase{"command-Return", 36, Qt::MetaModifier, "\r", Shortcut{36, 256, QString::fromUtf8("⌘Return")}},
        KeyPressCase{"arrow keys have names", 126, Qt::ControlModifier, "", Shortcut{126, 4096, QString::fromUtf8("⌃↑")}},
        KeyPressCase{"a key in neither table without characters", 114, Qt::ControlModifier, "",
                     Shortcut{114, 4096, QString::fromUtf8("⌃Key 114")}},
        KeyPressCase{"the keypad and other modifiers add nothing", 83, Qt::AltModifier | Qt::KeypadModifier, "1",
                     Shortcut{83, 2048, QString::fromUtf8("⌥1")}}));

// Shown as Linux writes shortcuts; the stored label keeps its symbols.
TEST(ShortcutText, WritesTheModifiersAsLinuxNamesThem)
{
    const struct {
        const char* label;
        const char* text;
    } cases[] = {
        {"⌃⌥1", "Ctrl+Alt+1"},
        {"⇧⌘S", "Shift+Super+S"},
        {"⌃⌥⇧⌘F", "Ctrl+Alt+Shift+Super+F"},
        {"⌥⌘Space", "Alt+Super+Space"},
        {"⌃↑", "Ctrl+↑"},
        {"F5", "F5"},
        {"Print Screen / F13", "Print Screen / F13"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const Shortcut shortcut{1, 0, QString::fromUtf8(c.label)};
        EXPECT_EQ(shortcut.text(), QString::fromUtf8(c.text)) << c.label;
        EXPECT_EQ(shortcut.label, QString::fromUtf8(c.label));
    }
}

TEST(ShortcutJson, WritesThreeKeysAndReadsThemBack)
{
    const Shortcut shortcut{18, 6144, QString::fromUtf8("⌃⌥1")};
    const QJsonObject object = shortcut.toJson();
    EXPECT_EQ(object.size(), 3);
    EXPECT_EQ(object.value("key").toInt(), 18);
    EXPECT_EQ(object.value("modifiers").toInt(), 6144);
    EXPECT_EQ(object.value("label").toString(), QString::fromUtf8("⌃⌥1"));
    EXPECT_EQ(Shortcut::fromJson(object), shortcut);
}

TEST(ShortcutJson, RejectsValuesThatAreNotAShortcut)
{
    const char* documents[] = {
        R"({"modifiers": 6144, "label": "x"})", // key missing
        R"({"key": 18, "label": "x"})",         // modifiers missing
        R"({"key": 18, "modifiers": 6144})",    // label missing
        R"({"key": "18", "modifiers": 6144, "label": "x"})",
        R"({"key": -1, "modifiers": 6144, "label": "x"})",
        R"({"key": 1.5, "modifiers": 6144, "label": "x"})",
        R"({"key": 18, "modifiers": 4294967296, "label": "x"})",
        R"({"key": 18, "modifiers": 6144, "label": 3})",
        R"([18, 6144, "x"])",
    };
    for (const char* text : documents) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        EXPECT_FALSE(Shortcut::fromJson(value)) << text;
    }
    EXPECT_FALSE(Shortcut::fromJson(QJsonValue("not an object")));
}

TEST(ShortcutJson, KeepsTheLargestUnsignedValues)
{
    const auto shortcut =
        Shortcut::fromJson(QJsonDocument::fromJson(R"({"key": 4294967295, "modifiers": 0, "label": ""})").object());
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->key, 4294967295u);
}

} // namespace
