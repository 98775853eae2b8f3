#include "ui/help_article.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The resource lives in a static library: it is registered on first use.
static void registerHelpResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace HelpArticles {

QList<HelpArticle> decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<HelpArticle> articles;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value(u"id"), title = object.value(u"title"), body = object.value(u"body"),
                         version = object.value(u"version");
        // One faulty article makes the whole list unreadable.
        if (!value.isObject() || !id.isString() || !title.isString() || !body.isString() || !version.isString())
            return {};
        articles.append({id.toString(), title.toString(), body.toString(), version.toString()});
    }
    return articles;
}

QList<HelpArticle> load(const QString& path)
{
    registerHelpResource();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll());
}

QList<HelpArticle> filtered(const QList<HelpArticle>& articles, const QString& query)
{
    if (query.isEmpty())
        return articles;
    QList<HelpArticle> found;
    for (const HelpArticle& article : articles)
        if ((article.title + u' ' + article.body).contains(query, Qt::CaseInsensitive))
            found.append(article);
    return found;
}

QStringList paragraphs(const QString& body)
{
    return body.split(QStringLiteral("\n\n"));
}

} // namespace HelpArticles
