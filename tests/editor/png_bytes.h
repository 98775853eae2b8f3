#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// The image as PNG file bytes.
inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
