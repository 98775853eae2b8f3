#include "platform/picture_file.h"

#include "platform/foreign_picture.h"
#include "platform/jpeg_frame.h"

#include <QImageReader>
#include <QSize>

#include <mutex>

namespace PictureFile {

void allowLargestCaptures()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr qint64 mebibyte = 1024 * 1024;
        QImageReader::setAllocationLimit(int((largestPictureBytes + mebibyte - 1) / mebibyte));
    });
}

bool fits(QSize size)
{
    // Divided rather than multiplied: with both sides near 2^31, four times their product
    // passes 64 bits.
    return qint64(size.width()) * size.height() <= largestPictureBytes / 4;
}

QString tooLargeMessage(QSize size)
{
    return QStringLiteral("This picture is too large to open (%1 × %2 pixels).").arg(size.width()).arg(size.height());
}

bool jpegFits(const QByteArray& bytes, QSize size)
{
    if (qint64(size.width()) * size.height() <= largestUncheckedJpeg)
        return true;
    const std::optional<JpegFrame> frame = JpegFrame::read(bytes);
    return frame && (!frame->multiScan || frame->coefficientBytes <= largestJpegCoefficientBytes);
}

Read read(QIODevice* device)
{
    allowLargestCaptures();
    QImageReader reader;
    if (!ForeignPicture::openSized(reader, device))
        return {};
    const QSize size = reader.size();
    if (!fits(size))
        return {QImage(), tooLargeMessage(size)};
    return {reader.read(), QString()};
}

} // namespace PictureFile
