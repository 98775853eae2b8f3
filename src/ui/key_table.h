#pragma once

#include <QString>

#include <optional>

// Maps stored shortcuts to the X keyboard and back: virtual key codes to X key symbols, and
// the stored modifier mask to X modifier masks (Control, Alt = Mod1, Shift, Super = Mod4).
// Key symbols and masks are the X protocol's numbers, so no X header is needed here.
namespace KeyTable {

// X core modifier bits.
inline constexpr quint32 xShift = 0x01;
inline constexpr quint32 xControl = 0x04;
inline constexpr quint32 xMod1 = 0x08; // Alt
inline constexpr quint32 xMod4 = 0x40; // Super

// The key symbol grabbed for a stored key code; nothing for codes without a key here.
std::optional<quint32> keysym(quint32 keyCode);
// The stored key code of a pressed key symbol, shifted forms included ("!" is the 1 key).
std::optional<quint32> keyCode(quint32 keysym);
// The key symbol of a Qt key, for key events that carry no native symbol.
std::optional<quint32> keysymForQtKey(int qtKey);
// The key's text, for its label: printable Latin-1 symbols and the keypad's digits and signs.
QString characters(quint32 keysym);
// Shift, Control, Alt, Super, Caps Lock, Num Lock and their kin, which are never a shortcut's key.
bool isModifierKey(quint32 keysym);

quint32 xModifiers(quint32 storedModifiers);
quint32 storedModifiers(quint32 xModifiers);

} // namespace KeyTable
