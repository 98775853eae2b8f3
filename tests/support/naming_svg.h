#pragma once

#include <QByteArray>
#include <QString>

// An SVG picture whose only content is the picture file at `path`, named by its absolute path.
inline QByteArray namingSvg(const QString& path)
{
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                             "width=\"800\" height=\"600\"><image xlink:href=\"")
           + path.toUtf8() + QByteArrayLiteral("\" width=\"400\" height=\"300\"/></svg>");
}
