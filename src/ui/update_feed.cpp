#include "ui/update_feed.h"

#include "model/kelv_error.h"

#include <QVersionNumber>
#include <QXmlStreamReader>

namespace UpdateFeed {

namespace {

KelvError unreadable(const QString& why)
{
    return KelvError(QStringLiteral("The update feed could not be read: %1").arg(why));
}

// One item, read up to its end tag; nothing when it lacks what a user needs.
std::optional<UpdateItem> readItem(QXmlStreamReader& xml)
{
    UpdateItem item;
    while (xml.readNextStartElement()) {
        const bool ours = xml.namespaceUri() == itemNamespace;
        if (ours && xml.name() == u"version")
            item.version = xml.readElementText().trimmed();
        else if (ours && xml.name() == u"displayVersion")
            item.displayVersion = xml.readElementText().trimmed();
        else if (xml.namespaceUri().isEmpty() && xml.name() == u"link")
            item.releasePage = QUrl(xml.readElementText().trimmed(), QUrl::StrictMode);
        else
            xml.skipCurrentElement();
    }
    // Only a page over https is offered to open.
    const bool pageUsable =
        item.releasePage.isValid() && item.releasePage.scheme() == u"https" && !item.releasePage.host().isEmpty();
    if (item.version.isEmpty() || QVersionNumber::fromString(item.version).isNull() || !pageUsable)
        return std::nullopt;
    if (item.displayVersion.isEmpty())
        item.displayVersion = item.version;
    return item;
}

} // namespace

QList<UpdateItem> parse(const QByteArray& text)
{
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != u"rss")
        throw unreadable(xml.hasError() ? xml.errorString() : QStringLiteral("it is no RSS document."));
    QList<UpdateItem> items;
    bool channel = false;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"channel") {
            xml.skipCurrentElement();
            continue;
        }
        channel = true;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"item") {
                if (std::optional<UpdateItem> item = readItem(xml))
                    items.append(*item);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError())
        throw unreadable(xml.errorString());
    if (!channel)
        throw unreadable(QStringLiteral("it has no channel."));
    return items;
}

std::optional<UpdateItem> newerThan(const QList<UpdateItem>& items, const QString& current)
{
    std::optional<UpdateItem> newest;
    for (const UpdateItem& item : items)
        if (!newest || compareVersions(item.version, newest->version) > 0)
            newest = item;
    if (newest && compareVersions(newest->version, current) > 0)
        return newest;
    return std::nullopt;
}

int compareVersions(const QString& a, const QString& b)
{
    return QVersionNumber::compare(QVersionNumber::fromString(a).normalized(),
                                   QVersionNumber::fromString(b).normalized());
}

} // namespace UpdateFeed
