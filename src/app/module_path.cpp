#include "app/module_path.h"

#include <QDir>
#include <QFileInfo>

QString modulePath(const QString& fileName)
{
    const QDir folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString beside = folder.filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(folder.filePath(QStringLiteral("../lib/kelvoran/") + fileName));
}
