#include "ui/key_table.h"
#include "ui/shortcut.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyTable, MapsKeyCodesToSymbolsAndBack)
{
    struct Case {
        quint32 keyCode;
        quint32 keysym;
    };
    const Case cases[] = {
        {0, 'a'},     {18, '1'},     {19, '2'},     {20, '3'},     {21, '4'},     {23, '5'},
        {22, '6'},    {49, ' '},     {36, 0xff0d},  {51, 0xff08},  {117, 0xffff}, {122, 0xffbe},
        {90, 0xffd1}, {105, 0xff61}, {123, 0xff51}, {126, 0xff52}, {83, 0xffb1},  {50, '`'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyTable::keysym(c.keyCode), c.keysym) << c.keyCode;
        EXPECT_EQ(KeyTable::keyCode(c.keysym), c.keyCode) << c.keyCode;
    }
    EXPECT_FALSE(KeyTable::keysym(10));     // no such key on a PC keyboard
    EXPECT_FALSE(KeyTable::keyCode(0x6c1)); // a Cyrillic letter
}

TEST(KeyTable, ShiftedAndAlternateSymbolsRecordTheSameKey)
{
    EXPECT_EQ(KeyTable::keyCode('!'), 18u);
    EXPECT_EQ(KeyTable::keyCode('%'), 23u);
    EXPECT_EQ(KeyTable::keyCode('A'), 0u);
    EXPECT_EQ(KeyTable::keyCode(0xfe20), 48u);  // ISO_Left_Tab is shifted Tab
    EXPECT_EQ(KeyTable::keyCode(0xffca), 105u); // F13 and Print share a code
    EXPECT_EQ(KeyTable::keyCode(0xff9c), 83u);  // keypad 1 with Num Lock off
    // The grabbed symbol is always the unshifted one.
    EXPECT_EQ(KeyTable::keysym(18), static_cast<quint32>('1'));
}

TEST(KeyTable, EveryKeyCodeRoundTrips)
{
    // A symbol listed for two codes would record one key and grab another.
    int keys = 0;
    for (quint32 code = 0; code < 128; ++code) {
        if (const auto keysym = KeyTable::keysym(code)) {
            ++keys;
            EXPECT_EQ(KeyTable::keyCode(*keysym), code) << "key code " << code;
        }
    }
    EXPECT_GT(keys, 90);
}

TEST(KeyTable, EveryNamedKeyHasASymbol)
{
    for (quint32 code = 0; code < 128; ++code) {
        if (Shortcut::functionKeyName(code) || Shortcut::specialKeyName(code)) {
            EXPECT_TRUE(KeyTable::keysym(code)) << "key code " << code;
        }
    }
}

TEST(KeyTable, ModifiersMapBothWays)
{
    struct Case {
        quint32 stored;
        quint32 x;
    };
    const Case cases[] = {
        {0, 0},
        {Shortcut::controlKey, KeyTable::xControl},
        {Shortcut::optionKey, KeyTable::xMod1},
        {Shortcut::shiftKey, KeyTable::xShift},
        {Shortcut::commandKey, KeyTable::xMod4},
        {6144, KeyTable::xControl | KeyTable::xMod1},
        {0x1B00, KeyTable::xControl | KeyTable::xMod1 | KeyTable::xShift | KeyTable::xMod4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyTable::xModifiers(c.stored), c.x) << c.stored;
        EXPECT_EQ(KeyTable::storedModifiers(c.x), c.stored) << c.stored;
    }
    // Bits outside the four (Caps Lock, Num Lock, stray stored bits) are dropped.
    EXPECT_EQ(KeyTable::xModifiers(0x400 | Shortcut::controlKey), KeyTable::xControl);
    EXPECT_EQ(KeyTable::storedModifiers(0x02 | 0x10 | KeyTable::xShift), Shortcut::shiftKey);
}

TEST(KeyTable, QtKeysAndCharacters)
{
    EXPECT_EQ(KeyTable::keysymForQtKey(Qt::Key_A), static_cast<quint32>('a'));
    EXPECT_EQ(KeyTable::keysymForQtKey(Qt::Key_Exclam), static_cast<quint32>('!'));
    EXPECT_EQ(KeyTable::keysymForQtKey(Qt::Key_F5), 0xffc2u);
    EXPECT_EQ(KeyTable::keysymForQtKey(Qt::Key_Print), 0xff61u);
    EXPECT_EQ(KeyTable::keysymForQtKey(Qt::Key_Return), 0xff0du);
    EXPECT_FALSE(KeyTable::keysymForQtKey(Qt::Key_VolumeUp));

    EXPECT_EQ(KeyTable::characters('q'), "q");
    EXPECT_EQ(KeyTable::characters(0xe9), QString::fromUtf8("é"));
    EXPECT_EQ(KeyTable::characters(0xffb7), "7");
    EXPECT_EQ(KeyTable::characters(0xff63), "");
    EXPECT_TRUE(KeyTable::isModifierKey(0xffe3)); // Control_L
    EXPECT_TRUE(KeyTable::isModifierKey(0xfe03)); // ISO_Level3_Shift
    EXPECT_FALSE(KeyTable::isModifierKey('a'));
}

} // namespace
