#include "library/image_helpers.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QString>

std::optional<QByteArray> pngData(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QColor colorFromHex(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("\\A[+-]?[0-9A-Fa-f]+\\z"));
    qint64 value = 0xFF654F;
    if (number.match(text).hasMatch()) {
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok, 16);
        if (ok)
            value = parsed;
    }
    const auto bits = static_cast<quint64>(value);
    return QColor::fromRgb(int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF), int(bits & 0xFF));
}
