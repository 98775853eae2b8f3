#include "model/text_characters.h"

#include <QTextBoundaryFinder>

namespace TextCharacters {

qsizetype count(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() > 0)
        ++seen;
    return seen;
}

QString leading(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (++seen == limit)
            return text.left(at);
    }
    return text;
}

} // namespace TextCharacters
