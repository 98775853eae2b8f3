#include "guides/step_image.h"

#include "guides/png_integrity.h"
#include "platform/foreign_picture.h"
#include "platform/picture_file.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace StepImage {

QImage decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // The library's one rule for how large a picture may be, whatever was read before: a
    // step that opens also exports, and one past any capture is refused from its header.
    PictureFile::allowLargestCaptures();
    QImageReader reader;
    if (!ForeignPicture::open(reader, &buffer))
        return {};
    if (const QSize size = reader.size(); size.isValid() && !PictureFile::fits(size))
        return {};
    QImage image = reader.read();
    image.setDevicePixelRatio(1);
    return image;
}

bool decodes(const QByteArray& bytes)
{
    if (PngIntegrity::check(bytes) == PngIntegrity::Verdict::valid)
        return true;
    return !decode(bytes).isNull();
}

QImage fitted(const QImage& image)
{
    const int longer = std::max(image.width(), image.height());
    if (longer <= longestSide)
        return image;
    const double factor = double(longestSide) / longer;
    const QSize size(std::max(1, int(std::lround(image.width() * factor))),
                     std::max(1, int(std::lround(image.height() * factor))));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace StepImage
