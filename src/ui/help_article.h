#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One help article of the bundled Help.json.
struct HelpArticle {
    QString id;
    QString title;
    QString body; // paragraphs apart by an empty line; "## " opens a heading
    QString version;

    bool operator==(const HelpArticle&) const = default;
};

namespace HelpArticles {

// The articles of a JSON array; empty when any object lacks one of the four keys, holds a
// non-string value there, or the text is no such array.
QList<HelpArticle> decode(const QByteArray& json);
// The bundled articles (the resource :/help/Help.json), or none.
QList<HelpArticle> load(const QString& path = QStringLiteral(":/help/Help.json"));
// Those whose title, a space and body contain `query`, ignoring case; all for an empty query.
QList<HelpArticle> filtered(const QList<HelpArticle>& articles, const QString& query);
// The body's paragraphs in order, empty ones kept.
QStringList paragraphs(const QString& body);

} // namespace HelpArticles
