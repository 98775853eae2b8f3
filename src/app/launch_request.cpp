#include "app/launch_request.h"

#include "app/kelvoran_url.h"

#include <QDir>
#include <QFileInfo>

QString launchRequest(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty() || argument.startsWith(u'-'))
            continue;
        if (KelvoranUrl::scheme(argument) || QDir::isAbsolutePath(argument))
            return argument;
        return QFileInfo(argument).absoluteFilePath();
    }
    return {};
}
