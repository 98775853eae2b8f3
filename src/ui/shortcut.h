#pragma once

#include <QJsonObject>
#include <QString>
#include <Qt>

#include <optional>

// One global hotkey: a key code and a modifier mask in the stored form (the desktop-neutral
// virtual key codes and modifier bits that stored settings use), and the text shown for it.
struct Shortcut {
    // Modifier bits of the stored mask.
    static constexpr quint32 commandKey = 0x100; // Super
    static constexpr quint32 shiftKey = 0x200;
    static constexpr quint32 optionKey = 0x800; // Alt
    static constexpr quint32 controlKey = 0x1000;

    quint32 key = 0;
    quint32 modifiers = 0;
    QString label;

    bool operator==(const Shortcut&) const = default;

    // The label as Linux writes shortcuts, "Ctrl+Alt+1" for "⌃⌥1"; the stored label keeps its
    // symbols.
    QString text() const;

    // The shortcut of a key press in the recorder, or nothing when the press is refused:
    // it needs Control, Alt or Super, unless the key is a function key. `characters` is the
    // key's text without modifiers; empty when the key has none.
    static std::optional<Shortcut> fromKeyPress(quint32 keyCode, Qt::KeyboardModifiers modifierFlags,
                                                const QString& characters);

    // Names of the function keys (usable without a modifier) and of further named keys.
    static std::optional<QString> functionKeyName(quint32 keyCode);
    static std::optional<QString> specialKeyName(quint32 keyCode);

    QJsonObject toJson() const;
    // Nothing unless the value is an object with all three keys of the right types.
    static std::optional<Shortcut> fromJson(const QJsonValue& value);
};
