#include "ui/shortcut.h"

#include <QJsonValue>
#include <QStringList>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

struct ModifierRow {
    Qt::KeyboardModifier flag;
    quint32 bit;
    const char16_t* symbol;
    const char16_t* name; // as Linux desktops write it
};

// In label order. Qt's Meta is the Super key on X11.
constexpr std::array<ModifierRow, 4> modifierTable{{
    {Qt::ControlModifier, Shortcut::controlKey, u"⌃", u"Ctrl"},
    {Qt::AltModifier, Shortcut::optionKey, u"⌥", u"Alt"},
    {Qt::ShiftModifier, Shortcut::shiftKey, u"⇧", u"Shift"},
    {Qt::MetaModifier, Shortcut::commandKey, u"⌘", u"Super"},
}};

constexpr std::array<std::pair<quint32, const char16_t*>, 20> functionKeys{{
    {122, u"F1"},
    {120, u"F2"},
    {99, u"F3"},
    {118, u"F4"},
    {96, u"F5"},
    {97, u"F6"},
    {98, u"F7"},
    {100, u"F8"},
    {101, u"F9"},
    {109, u"F10"},
    {103, u"F11"},
    {111, u"F12"},
    {105, u"Print Screen / F13"},
    {107, u"F14"},
    {113, u"F15"},
    {106, u"F16"},
    {64, u"F17"},
    {79, u"F18"},
    {80, u"F19"},
    {90, u"F20"},
}};

constexpr std::array<std::pair<quint32, const char16_t*>, 13> specialKeys{{
    {36, u"Return"},
    {48, u"Tab"},
    {49, u"Space"},
    {51, u"Delete"},
    {117, u"Forward Delete"},
    {123, u"←"},
    {124, u"→"},
    {125, u"↓"},
    {126, u"↑"},
    {115, u"Home"},
    {119, u"End"},
    {116, u"Page Up"},
    {121, u"Page Down"},
}};

template <typename Table>
std::optional<QString> lookup(const Table& table, quint32 keyCode)
{
    for (const auto& [code, name] : table)
        if (code == keyCode)
            return QString::fromUtf16(name);
    return std::nullopt;
}

std::optional<quint32> unsigned32(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d < 0 || d > std::numeric_limits<quint32>::max() || d != std::floor(d))
        return std::nullopt;
    return static_cast<quint32>(d);
}

} // namespace

QString Shortcut::text() const
{
    QStringList parts;
    qsizetype at = 0;
    for (bool found = true; found && at < label.size();) {
        found = false;
        for (const ModifierRow& row : modifierTable) {
            if (label.at(at) == QChar(row.symbol[0])) {
                parts.append(QString::fromUtf16(row.name));
                ++at;
                found = true;
                break;
            }
        }
    }
    parts.append(label.mid(at));
    return parts.join(QLatin1Char('+'));
}

std::optional<QString> Shortcut::functionKeyName(quint32 keyCode)
{
    return lookup(functionKeys, keyCode);
}

std::optional<QString> Shortcut::specialKeyName(quint32 keyCode)
{
    return lookup(specialKeys, keyCode);
}

std::optional<Shortcut> Shortcut::fromKeyPress(quint32 keyCode, Qt::KeyboardModifiers modifierFlags,
                                               const QString& characters)
{
    const auto functionName = functionKeyName(keyCode);
    const bool hasTrigger = modifierFlags & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!hasTrigger && !functionName)
        return std::nullopt;

    Shortcut shortcut;
    shortcut.key = keyCode;
    for (const ModifierRow& row : modifierTable) {
        if (modifierFlags & row.flag) {
            shortcut.label += QString::fromUtf16(row.symbol);
            shortcut.modifiers |= row.bit;
        }
    }
    if (functionName)
        shortcut.label += *functionName;
    else if (const auto special = specialKeyName(keyCode))
        shortcut.label += *special;
    else if (!characters.isEmpty())
        shortcut.label += characters.toUpper();
    else
        shortcut.label += QStringLiteral("Key %1").arg(keyCode);
    return shortcut;
}

QJsonObject Shortcut::toJson() const
{
    return QJsonObject{
        {QStringLiteral("key"), static_cast<qint64>(key)},
        {QStringLiteral("modifiers"), static_cast<qint64>(modifiers)},
        {QStringLiteral("label"), label},
    };
}

std::optional<Shortcut> Shortcut::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto key = unsigned32(object.value(QStringLiteral("key")));
    const auto modifiers = unsigned32(object.value(QStringLiteral("modifiers")));
    const QJsonValue label = object.value(QStringLiteral("label"));
    if (!key || !modifiers || !label.isString())
        return std::nullopt;
    return Shortcut{*key, *modifiers, label.toString()};
}
