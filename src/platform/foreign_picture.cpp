#include "platform/foreign_picture.h"

#include <QBuffer>
#include <QImageReader>

namespace ForeignPicture {

namespace {

// The readers that follow references to other files.
bool opensOtherFiles(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

} // namespace

bool open(QImageReader& reader, QIODevice* device, const QList<QByteArray>& accepted)
{
    if (!device || !device->isReadable())
        return false;
    // Qt's guess looks at the first bytes (and a file's suffix) only; the handler it makes
    // for that is dropped before it reads anything.
    const QByteArray format = QImageReader::imageFormat(device).toLower();
    if (format.isEmpty() || opensOtherFiles(format) || (!accepted.isEmpty() && !accepted.contains(format)))
        return false;
    // With the format given and the guess off, no other reader is tried when this one fails.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setFormat(format);
    reader.setDevice(device);
    return true;
}

const QList<QByteArray>& sizedFormats()
{
    // A GIF's frames are cut to its screen, or it takes its first frame's size when the
    // screen says none.
    static const QList<QByteArray> formats{"png", "jpeg", "bmp",  "gif",  "pbm", "pgm",
                                           "ppm", "tiff", "wbmp", "webp", "xbm", "xpm"};
    return formats;
}

bool openSized(QImageReader& reader, QIODevice* device)
{
    if (!open(reader, device, sizedFormats()))
        return false;
    if (!reader.size().isEmpty())
        return true;
    reader.setDevice(nullptr);
    return false;
}

QImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader;
    if (!open(reader, &buffer))
        return {};
    return reader.read();
}

} // namespace ForeignPicture
