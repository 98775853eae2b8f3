#pragma once

#include <QByteArray>
#include <QString>

// A remembered file or folder. Linux has no security-scoped bookmarks, so a bookmark is the
// item's absolute path in UTF-8; it is stale when nothing exists at that path any more.
namespace Bookmark {

struct Resolved {
    QString path;
    bool stale = false;
};

QByteArray create(const QString& path);

// Throws KelvError when the data is not an absolute path in UTF-8.
Resolved resolve(const QByteArray& data);

} // namespace Bookmark
