#include "guides/step_guide.h"

#include "model/json_codec.h"
#include "model/text_characters.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype titleCharacters = 100;
// Linux names hold 255 bytes; this leaves room for " (12)" and ".kelvguide".
constexpr qsizetype nameBytes = 200;

bool isReplaced(char32_t c)
{
    switch (c) {
    case U'/': case U'\\': case U':': case U'?': case U'%': case U'*': case U'|': case U'"': case U'<': case U'>':
        return true;
    default: {
        const QChar::Category category = QChar::category(c);
        return category == QChar::Other_Control || category == QChar::Other_Format;
    }
    }
}

bool isTrimmed(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('.');
}

// The longest start of `text` of at most `limit` UTF-8 bytes that ends between two characters.
QString withinBytes(const QString& text, qsizetype limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0, bytes = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        bytes += QStringView(text).mid(kept, at - kept).toUtf8().size();
        if (bytes > limit)
            break;
        kept = at;
    }
    return text.left(kept);
}

} // namespace

QString StepGuide::sanitizedFileName(const QString& title)
{
    QString replaced;
    replaced.reserve(title.size());
    for (const char32_t c : QStringView(title).toUcs4()) {
        if (isReplaced(c))
            replaced.append(QLatin1Char(' '));
        else
            replaced.append(QString::fromUcs4(&c, 1));
    }
    // Runs of white space, the Unicode kinds included, become single spaces between words.
    QString single;
    single.reserve(replaced.size());
    bool inSpace = false;
    for (const QChar c : std::as_const(replaced)) {
        if (c.isSpace()) {
            inSpace = true;
            continue;
        }
        if (inSpace && !single.isEmpty())
            single.append(QLatin1Char(' '));
        inSpace = false;
        single.append(c);
    }
    qsizetype start = 0, end = single.size();
    while (start < end && isTrimmed(single.at(start)))
        ++start;
    while (end > start && isTrimmed(single.at(end - 1)))
        --end;
    const QString trimmed = single.mid(start, end - start);
    const QString name = withinBytes(TextCharacters::leading(trimmed, titleCharacters), nameBytes);
    return name.isEmpty() ? QStringLiteral("Untitled guide") : name;
}

void StepGuide::moveStep(const QUuid& id, int offset)
{
    const auto found = std::find_if(steps.begin(), steps.end(), [&](const GuideStep& s) { return s.id == id; });
    if (found == steps.end())
        return;
    const qsizetype from = found - steps.begin();
    const qsizetype to = from + offset;
    if (to < 0 || to >= steps.size())
        return;
    steps.swapItemsAt(from, to);
}

QJsonObject StepGuide::toJson() const
{
    JsonWriter w;
    w.put("title", title);
    w.put("steps", steps);
    w.putOptional("marker", marker);
    w.putOptional("createdAt", createdAt);
    w.putOptional("author", author);
    w.putOptional("brandName", brandName);
    w.putOptional("introduction", introduction);
    w.putOptional("logoPNG", logoPNG);
    w.putOptional("showDate", showDate);
    return w.object();
}

StepGuide StepGuide::fromJson(const JsonReader& r)
{
    StepGuide g;
    g.title = r.required<QString>("title");
    g.steps = r.required<QList<GuideStep>>("steps");
    g.marker = r.optional<GuideMarkerStyle>("marker");
    g.createdAt = r.optional<Timestamp>("createdAt");
    g.author = r.optional<QString>("author");
    g.brandName = r.optional<QString>("brandName");
    g.introduction = r.optional<QString>("introduction");
    g.logoPNG = r.optional<QByteArray>("logoPNG");
    g.showDate = r.optional<bool>("showDate");
    return g;
}
