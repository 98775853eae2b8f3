#include "library/bookmark.h"

#include "model/kelv_error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace Bookmark {

QByteArray create(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        throw KelvError(QStringLiteral("The location could not be remembered because its path is not valid."));
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toUtf8();
}

Resolved resolve(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder(data);
    if (decoder.hasError() || path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(u'\0')))
        throw KelvError(QStringLiteral("The saved location could not be read. Choose the folder again."));
    return {QDir::cleanPath(path), !QFileInfo::exists(path)};
}

} // namespace Bookmark
