#include "library/screenshot_clipboard.h"

#include "model/kelv_error.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>

#include <memory>

namespace ScreenshotClipboard {

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

KelvError prepareFailure()
{
    return KelvError(
        QStringLiteral("The screenshot could not be prepared for copying. Your previous clipboard is unchanged."));
}

KelvError encodeFailure()
{
    return KelvError(
        QStringLiteral("The screenshot could not be encoded for copying. Your previous clipboard is unchanged."));
}

KelvError changedFailure()
{
    return KelvError(QStringLiteral(
        "The clipboard changed before copying finished. Your screenshot is still available; open Edit and try Copy again."));
}

QByteArray encoded(const QImage& bitmap, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(bitmap))
        return {};
    return bytes;
}

} // namespace

void copy(const QImage& image, QClipboard* clipboard)
{
    // A QImage holds exactly one bitmap; its size in points is the pixel size over the
    // device pixel ratio.
    const QSizeF points = image.deviceIndependentSize();
    if (image.isNull() || !(points.width() > 0) || !(points.height() > 0))
        throw prepareFailure();
    if (image.width() <= 0 || image.height() <= 0 || !clipboard)
        throw prepareFailure();

    const QByteArray png = encoded(image, "png");
    if (png.isEmpty())
        throw encodeFailure();
    const QByteArray tiff = encoded(image, "tiff");
    if (tiff.isEmpty())
        throw encodeFailure();

    auto item = std::make_unique<QMimeData>();
    item->setData(pngType, png);
    item->setData(tiffType, tiff);

    clipboard->clear();
    clipboard->setMimeData(item.release());

    const QMimeData* written = clipboard->mimeData();
    if (!written || !written->hasFormat(pngType) || written->data(pngType) != png)
        throw changedFailure();
    if (!written->hasFormat(tiffType) || written->data(tiffType) != tiff)
        throw changedFailure();
}

void copy(const QImage& image)
{
    copy(image, QGuiApplication::clipboard());
}

} // namespace ScreenshotClipboard
