#include "guides/step_image.h"

#include <QBuffer>
#include <QImageReader>

namespace StepImage {

QImage decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    QImage image = reader.read();
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace StepImage
