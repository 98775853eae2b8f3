#include "ui/key_table.h"

#include "ui/shortcut.h"

#include <Qt>

#include <array>

namespace {

struct KeyRow {
    quint32 keyCode;
    quint32 keysym;    // grabbed and recorded
    quint32 alternate; // also recorded: the shifted symbol, or the keypad's Num Lock-off symbol
    char16_t text;     // characters of keypad keys, whose symbols are not Latin-1
};

// Virtual key codes follow the key positions of a US keyboard.
constexpr KeyRow keyRows[] = {
    // Letters: lower-case symbol, upper-case when shifted.
    {0, 'a', 'A', 0},
    {11, 'b', 'B', 0},
    {8, 'c', 'C', 0},
    {2, 'd', 'D', 0},
    {14, 'e', 'E', 0},
    {3, 'f', 'F', 0},
    {5, 'g', 'G', 0},
    {4, 'h', 'H', 0},
    {34, 'i', 'I', 0},
    {38, 'j', 'J', 0},
    {40, 'k', 'K', 0},
    {37, 'l', 'L', 0},
    {46, 'm', 'M', 0},
    {45, 'n', 'N', 0},
    {31, 'o', 'O', 0},
    {35, 'p', 'P', 0},
    {12, 'q', 'Q', 0},
    {15, 'r', 'R', 0},
    {1, 's', 'S', 0},
    {17, 't', 'T', 0},
    {32, 'u', 'U', 0},
    {9, 'v', 'V', 0},
    {13, 'w', 'W', 0},
    {7, 'x', 'X', 0},
    {16, 'y', 'Y', 0},
    {6, 'z', 'Z', 0},
    // Digit row (5 is 23 and 6 is 22).
    {18, '1', '!', 0},
    {19, '2', '@', 0},
    {20, '3', '#', 0},
    {21, '4', '$', 0},
    {23, '5', '%', 0},
    {22, '6', '^', 0},
    {26, '7', '&', 0},
    {28, '8', '*', 0},
    {25, '9', '(', 0},
    {29, '0', ')', 0},
    // Punctuation.
    {27, '-', '_', 0},
    {24, '=', '+', 0},
    {33, '[', '{', 0},
    {30, ']', '}', 0},
    {42, '\\', '|', 0},
    {41, ';', ':', 0},
    {39, '\'', '"', 0},
    {43, ',', '<', 0},
    {47, '.', '>', 0},
    {44, '/', '?', 0},
    {50, '`', '~', 0},
    // Named keys. Tab gives ISO_Left_Tab when shifted.
    {36, 0xff0d, 0, 0},
    {48, 0xff09, 0xfe20, 0},
    {49, ' ', 0, 0},
    {51, 0xff08, 0, 0},
    {53, 0xff1b, 0, 0},
    {117, 0xffff, 0, 0},
    {115, 0xff50, 0, 0},
    {119, 0xff57, 0, 0},
    {116, 0xff55, 0, 0},
    {121, 0xff56, 0, 0},
    {123, 0xff51, 0, 0},
    {124, 0xff53, 0, 0},
    {125, 0xff54, 0, 0},
    {126, 0xff52, 0, 0},
    {114, 0xff63, 0, 0},
    // Function keys; the Print key sits where F13 is and shares its code.
    {122, 0xffbe, 0, 0},
    {120, 0xffbf, 0, 0},
    {99, 0xffc0, 0, 0},
    {118, 0xffc1, 0, 0},
    {96, 0xffc2, 0, 0},
    {97, 0xffc3, 0, 0},
    {98, 0xffc4, 0, 0},
    {100, 0xffc5, 0, 0},
    {101, 0xffc6, 0, 0},
    {109, 0xffc7, 0, 0},
    {103, 0xffc8, 0, 0},
    {111, 0xffc9, 0, 0},
    {105, 0xff61, 0xffca, 0},
    {107, 0xffcb, 0, 0},
    {113, 0xffcc, 0, 0},
    {106, 0xffcd, 0, 0},
    {64, 0xffce, 0, 0},
    {79, 0xffcf, 0, 0},
    {80, 0xffd0, 0, 0},
    {90, 0xffd1, 0, 0},
    // Keypad, with the symbols it gives while Num Lock is off.
    {82, 0xffb0, 0xff9e, u'0'},
    {83, 0xffb1, 0xff9c, u'1'},
    {84, 0xffb2, 0xff99, u'2'},
    {85, 0xffb3, 0xff9b, u'3'},
    {86, 0xffb4, 0xff96, u'4'},
    {87, 0xffb5, 0xff9d, u'5'},
    {88, 0xffb6, 0xff98, u'6'},
    {89, 0xffb7, 0xff95, u'7'},
    {91, 0xffb8, 0xff97, u'8'},
    {92, 0xffb9, 0xff9a, u'9'},
    {65, 0xffae, 0xff9f, u'.'},
    {67, 0xffaa, 0, u'*'},
    {69, 0xffab, 0, u'+'},
    {75, 0xffaf, 0, u'/'},
    {78, 0xffad, 0, u'-'},
    {81, 0xffbd, 0, u'='},
    {76, 0xff8d, 0, 0},
};

struct QtKeyRow {
    int qtKey;
    quint32 keysym;
};

constexpr QtKeyRow qtKeyRows[] = {
    {Qt::Key_Return, 0xff0d},    {Qt::Key_Enter, 0xff8d},  {Qt::Key_Tab, 0xff09},      {Qt::Key_Backtab, 0xfe20},
    {Qt::Key_Backspace, 0xff08}, {Qt::Key_Escape, 0xff1b}, {Qt::Key_Delete, 0xffff},   {Qt::Key_Home, 0xff50},
    {Qt::Key_End, 0xff57},       {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56}, {Qt::Key_Left, 0xff51},
    {Qt::Key_Right, 0xff53},     {Qt::Key_Up, 0xff52},     {Qt::Key_Down, 0xff54},     {Qt::Key_Insert, 0xff63},
};

struct ModifierRow {
    quint32 stored;
    quint32 x;
};

constexpr std::array<ModifierRow, 4> modifierRows{{
    {Shortcut::controlKey, KeyTable::xControl},
    {Shortcut::optionKey, KeyTable::xMod1},
    {Shortcut::shiftKey, KeyTable::xShift},
    {Shortcut::commandKey, KeyTable::xMod4},
}};

const KeyRow* rowForKeysym(quint32 keysym)
{
    for (const KeyRow& row : keyRows)
        if (row.keysym == keysym || (row.alternate != 0 && row.alternate == keysym))
            return &row;
    return nullptr;
}

bool isLatin1Printable(quint32 keysym)
{
    return (keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff);
}

} // namespace

namespace KeyTable {

std::optional<quint32> keysym(quint32 keyCode)
{
    for (const KeyRow& row : keyRows)
        if (row.keyCode == keyCode)
            return row.keysym;
    return std::nullopt;
}

std::optional<quint32> keyCode(quint32 keysym)
{
    if (const KeyRow* row = rowForKeysym(keysym))
        return row->keyCode;
    return std::nullopt;
}

std::optional<quint32> keysymForQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<quint32>(qtKey - Qt::Key_A + 'a');
    if (qtKey >= 0x20 && qtKey <= 0xff)
        return static_cast<quint32>(qtKey);
    if (qtKey == Qt::Key_Print)
        return 0xff61;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20)
        return static_cast<quint32>(0xffbe + (qtKey - Qt::Key_F1));
    for (const QtKeyRow& row : qtKeyRows)
        if (row.qtKey == qtKey)
            return row.keysym;
    return std::nullopt;
}

QString characters(quint32 keysym)
{
    if (isLatin1Printable(keysym))
        return QString(QChar(static_cast<char16_t>(keysym)));
    if (const KeyRow* row = rowForKeysym(keysym); row && row->text != 0)
        return QString(QChar(row->text));
    return {};
}

bool isModifierKey(quint32 keysym)
{
    // Shift_L .. Hyper_R, Mode_switch, Num_Lock and the ISO level and group shifts.
    return (keysym >= 0xffe1 && keysym <= 0xffee) || keysym == 0xff7e || keysym == 0xff7f
           || (keysym >= 0xfe01 && keysym <= 0xfe0f);
}

quint32 xModifiers(quint32 stored)
{
    quint32 mask = 0;
    for (const ModifierRow& row : modifierRows)
        if (stored & row.stored)
            mask |= row.x;
    return mask;
}

quint32 storedModifiers(quint32 x)
{
    quint32 mask = 0;
    for (const ModifierRow& row : modifierRows)
        if (x & row.x)
            mask |= row.stored;
    return mask;
}

} // namespace KeyTable
