#include "platform/apertium/apertium_mode.h"

#include <QRegularExpression>

namespace ApertiumMode {

QString defaultFolder()
{
    return QStringLiteral("/usr/share/apertium/modes");
}

std::optional<QList<QStringList>> parse(const QString& commandLine, const QString& generatorOption)
{
    QList<QStringList> commands(1);
    QString word;
    bool inWord = false;
    bool quoted = false;
    bool refused = false;
    QChar quote;
    auto endWord = [&] {
        if (!inWord)
            return;
        if (!quoted && word == QLatin1String("$1"))
            commands.last().append(generatorOption);
        else if (!quoted && word == QLatin1String("$2"))
            ; // the tagger's extra option: none
        else if (!quoted && word.contains(QLatin1Char('$')))
            refused = true; // any other expansion is shell syntax
        else
            commands.last().append(word);
        word.clear();
        inWord = quoted = false;
    };
    for (const QChar c : commandLine) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word.append(c);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            inWord = quoted = true;
        } else if (c.isSpace()) {
            endWord();
        } else if (c == QLatin1Char('|')) {
            endWord();
            if (commands.last().isEmpty())
                return std::nullopt;
            commands.append(QStringList());
        } else if (QStringLiteral(";&<>`(){}\\*?~#").contains(c)) {
            return std::nullopt;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    endWord();
    if (refused || !quote.isNull() || commands.last().isEmpty())
        return std::nullopt;
    return commands;
}

std::optional<std::pair<QString, QString>> directions(const QString& modeName)
{
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("([a-z]{2,3}(?:_[A-Za-z]+)?)-([a-z]{2,3}(?:_[A-Za-z]+)?)")));
    const auto match = shape.match(modeName);
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1), match.captured(2));
}

QByteArray escape(const QString& text)
{
    static const QString special = QStringLiteral("\\[]^$/<>@{}~");
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c.isNull())
            continue; // a NUL would end the request early
        if (special.contains(c))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out.toUtf8();
}

QString unescape(const QByteArray& stream)
{
    const QString text = QString::fromUtf8(stream);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        out.append(text[i]);
    }
    return out;
}

} // namespace ApertiumMode
