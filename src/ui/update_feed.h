#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The update feed: an RSS 2.0 channel whose items each announce one release.
//
//   <rss version="2.0" xmlns:kelvoran="https://kelvoran.app/xml/appcast">
//     <channel><item>
//       <title>Kelvoran 1.4</title>
//       <link>https://kelvoran.app/releases/1.4</link>
//       <kelvoran:version>140</kelvoran:version>
//       <kelvoran:displayVersion>1.4</kelvoran:displayVersion>
//     </item></channel>
//   </rss>
//
// `version` is what releases are ordered by; the display version is what the user reads.
struct UpdateItem {
    QString version;
    QString displayVersion;
    QUrl releasePage;

    bool operator==(const UpdateItem&) const = default;
};

namespace UpdateFeed {

inline const QString itemNamespace = QStringLiteral("https://kelvoran.app/xml/appcast");

// The usable items of a feed, in feed order. An item without a version or without an
// https release page is skipped; a text that is no RSS channel throws KelvError.
QList<UpdateItem> parse(const QByteArray& xml);
// The item with the highest version, when it is higher than `current`.
std::optional<UpdateItem> newerThan(const QList<UpdateItem>& items, const QString& current);
// Negative, zero or positive as `a` is older than, the same as or newer than `b`; numbers
// apart by dots compare as numbers ("1.10" is newer than "1.9"), a missing part counts as 0.
int compareVersions(const QString& a, const QString& b);

} // namespace UpdateFeed
