#include "ui/update_feed.h"

#include "model/kelv_error.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace UpdateFeed {

namespace {

// The numbers of a version, as digit strings without leading zeros: "1.04.0-beta" gives
// 1, 4 and 0. Nothing when it does not start with a number.
std::optional<QStringList> numbersOf(const QString& version)
{
    static const QRegularExpression leading(QStringLiteral("^[0-9]+(\\.[0-9]+)*"));
    const QRegularExpressionMatch match = leading.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList numbers = match.captured().split(u'.');
    for (QString& number : numbers) {
        qsizetype zeros = 0;
        while (zeros + 1 < number.size() && number[zeros] == u'0')
            ++zeros;
        number.remove(0, zeros);
    }
    return numbers;
}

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
    if (item.version.isEmpty() || !numbersOf(item.version) || !pageUsable)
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
    // Digit strings, compared by length and then digit by digit: no number is too long.
    const QStringList left = numbersOf(a).value_or(QStringList());
    const QStringList right = numbersOf(b).value_or(QStringList());
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const QString& x = i < left.size() ? left[i] : zero;
        const QString& y = i < right.size() ? right[i] : zero;
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace UpdateFeed
