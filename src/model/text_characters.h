#pragma once

#include <QString>
#include <QStringView>

// Text limits count characters as the user sees them (graphemes): an emoji, a flag or a
// letter with its accents is one character, however many UTF-16 units it takes.
namespace TextCharacters {

qsizetype count(QStringView text);

// The first `limit` characters of `text`; never splits one.
QString leading(const QString& text, qsizetype limit);

} // namespace TextCharacters
