#include "guides/step_image.h"

#include "guides/png_integrity.h"
#include "platform/foreign_picture.h"
#include "platform/jpeg_frame.h"
#include "platform/picture_file.h"
#include "platform/stoppable_device.h"
#include "rendering/image_reduction.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The open and the library's cards keep one bound on what a JPEG's decoder holds.
static_assert(StepImage::largestCheckedWhole == PictureFile::largestUncheckedJpeg);

// The bytes as a device whose reads fail once `stopped` says so: Qt's readers then give up
// at their next read instead of decoding the rest.
std::unique_ptr<QIODevice> bytesDevice(const QByteArray& bytes, std::function<bool()> stopped)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    if (!buffer->open(QIODevice::ReadOnly))
        return nullptr;
    return std::make_unique<StoppableDevice>(std::move(buffer), std::move(stopped));
}

// Whether the reader, asked for a smaller picture, holds only that one: Qt's PNG reader
// averages rows as it reads them for 8-bit colour pictures stored line by line (other PNGs
// are read whole and scaled after), and its JPEG reader decodes at a fraction of the size.
bool scalesWhileReading(QImageReader& reader, const QByteArray& bytes)
{
    if (reader.format() == "jpeg")
        return true;
    if (reader.format() != "png")
        return false;
    // The header's interlace byte: signature (8), chunk length and type (8), then 13 bytes.
    constexpr qsizetype interlaceAt = 28;
    const bool interlaced = bytes.size() <= interlaceAt || bytes.at(interlaceAt) != 0;
    const QImage::Format format = reader.imageFormat();
    return !interlaced && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32);
}

// Points the reader at the device, false for a picture that is not to be decoded: a format
// whose reader can open other files or whose header may understate the size it decodes at,
// or one past the library's one rule for how large a picture may be (whatever was read
// before: a step that opens also exports, and one past any capture is refused from its
// header).
bool openChecked(QImageReader& reader, QIODevice* device)
{
    if (!device)
        return false;
    PictureFile::allowLargestCaptures();
    return ForeignPicture::openSized(reader, device) && PictureFile::fits(reader.size());
}

} // namespace

namespace StepImage {

QImage decode(const QByteArray& bytes, const std::function<bool()>& stopped)
{
    if (bytes.isEmpty())
        return {};
    const std::unique_ptr<QIODevice> device = bytesDevice(bytes, stopped);
    QImageReader reader;
    if (!openChecked(reader, device.get()))
        return {};
    QImage image = reader.read();
    if (stopped && stopped())
        return {};
    image.setDevicePixelRatio(1);
    return image;
}

Fitted decodeFitted(const QByteArray& bytes, QSize size, const std::stop_token& stop)
{
    if (bytes.isEmpty() || size.isEmpty())
        return {};
    const std::unique_ptr<QIODevice> device = bytesDevice(bytes, [&stop] { return stop.stop_requested(); });
    QImageReader reader;
    if (!openChecked(reader, device.get()))
        return {};
    Fitted fitted;
    fitted.full = reader.size();
    const bool shrinks = fitted.full.isValid() && size.width() <= fitted.full.width()
                         && size.height() <= fitted.full.height();
    if (shrinks && scalesWhileReading(reader, bytes))
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull() || stop.stop_requested())
        return {};
    if (!fitted.full.isValid())
        fitted.full = image.size();
    if (image.size() != size)
        image = ImageReduction::scaled(image, size, stop);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(1);
    fitted.image = std::move(image);
    return fitted;
}

OpenCheck checkForOpening(const QByteArray& bytes, const std::function<bool()>& stop)
{
    const auto stopped = [&stop] { return stop && stop(); };
    if (bytes.isEmpty())
        return OpenCheck::refused;
    if (stopped())
        return OpenCheck::stopped;
    switch (PngIntegrity::check(bytes, stop)) {
    case PngIntegrity::Verdict::valid: return OpenCheck::opens;
    case PngIntegrity::Verdict::invalid: return OpenCheck::refused;
    case PngIntegrity::Verdict::stopped: return OpenCheck::stopped;
    case PngIntegrity::Verdict::unsure: break;
    }
    const std::unique_ptr<QIODevice> device = bytesDevice(bytes, stopped);
    QImageReader reader;
    if (!openChecked(reader, device.get()))
        return stopped() ? OpenCheck::stopped : OpenCheck::refused;
    const QSize size = reader.size();
    const bool large = size.isValid() && qint64(size.width()) * size.height() > largestCheckedWhole;
    if (reader.format() == "jpeg") {
        if (!PictureFile::jpegFits(bytes, size))
            return OpenCheck::refused;
        const std::optional<JpegFrame> frame = JpegFrame::read(bytes);
        // The decoder reads every block either way, but builds only the small picture.
        if (large || (frame && frame->multiScan))
            reader.setScaledSize(QSize(std::max(1, size.width() / 8), std::max(1, size.height() / 8)));
    } else if (large) {
        return OpenCheck::refused; // no other reader here checks a picture without building it
    }
    const bool read = !reader.read().isNull();
    if (stopped())
        return OpenCheck::stopped;
    return read ? OpenCheck::opens : OpenCheck::refused;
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
