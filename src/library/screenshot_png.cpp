#include "library/screenshot_png.h"

#include "library/png_bands.h"
#include "library/png_thumbnail.h"
#include "model/kelv_error.h"
#include "platform/picture_file.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

KelvError notEncoded()
{
    return KelvError(QStringLiteral("The screenshot could not be encoded."));
}

// The pixels as the file should hold them: without an alpha channel when nothing is
// see-through, which makes a smaller file in less time.
QImage forFile(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    if (!isOpaque(image))
        return image;
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied) {
        // Opaque ARGB32 pixels are already RGB32 pixels.
        QImage opaque(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
        return opaque;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray writtenByQt(const QImage& image, int level)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throw notEncoded();
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer takes a ratio of 0 to 100 and gives zlib ratio * 9 / 91.
    writer.setCompression((level * 91 + 8) / 9);
    if (!writer.write(image))
        throw notEncoded();
    return bytes;
}

} // namespace

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return isOpaque(image.convertToFormat(QImage::Format_ARGB32));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xff000000u;
        for (int x = 0; x < image.width(); ++x)
            all &= line[x];
        if (qAlpha(all) != 0xff)
            return false;
    }
    return true;
}

ScreenshotPng ScreenshotPng::encode(const QImage& image, int level)
{
    if (image.isNull())
        throw notEncoded();
    const QImage pixels = forFile(image);
    // A screen grab is opaque RGB32: compressed in bands on every core, it is on disk in a
    // fraction of the time one thread takes.
    ScreenshotPng png = checked(pixels.format() == QImage::Format_RGB32 ? PngBands::encode(pixels, level)
                                                                          : writtenByQt(pixels, level));
    if (png.size != image.size())
        throw notEncoded();
    return png;
}

ScreenshotPng ScreenshotPng::checked(QByteArray bytes)
{
    // What Kelvoran writes must read back whole. Its own PNGs are inflated by another
    // library than the one that wrote them, in a fraction of the time Qt's reader takes;
    // anything else goes through Qt's reader.
    QSize size;
    if (PngThumbnail::decode(bytes, QSize(1, 1), &size))
        return ScreenshotPng{std::move(bytes), size};
    // A tall scrolling screenshot passes Qt's usual limit.
    PictureFile::allowLargestCaptures();
    const QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull())
        throw notEncoded();
    return ScreenshotPng{std::move(bytes), decoded.size()};
}
