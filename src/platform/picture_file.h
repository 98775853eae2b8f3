#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;
class QSize;

// Reading pictures within a bound on memory. Qt's readers refuse anything over 128 MiB,
// which a tall scrolling screenshot passes; the bound here is what the largest capture
// Kelvoran writes needs, so every capture opens and a decompression bomb still does not.
namespace PictureFile {

// A scrolling screenshot of the stitcher's 40,000 rows taken on a display 7,680 pixels
// wide, in 32-bit pixels.
inline constexpr qint64 largestPictureBytes = qint64(40000) * 7680 * 4;

struct Read {
    QImage image;    // null when the picture could not be read
    QString problem; // a sentence for the user when it was refused for its size; else empty
};

// Reads the picture `device` holds, only in a format whose header gives the size it
// decodes at (ForeignPicture::sizedFormats()). One whose pixels would take more than
// largestPictureBytes is refused from its header, before anything is decoded.
Read read(QIODevice* device);

// Lets Qt's readers decode pictures up to largestPictureBytes. The limit is the process's,
// so every path that reads captures calls this; read() does.
void allowLargestCaptures();

// Whether a picture of `size` is within the bound.
bool fits(QSize size);

// A JPEG stored in several scans is decoded from a buffer of every coefficient, whatever size
// it is read at. One of more pixels than this is decoded only when its frame is read and those
// take no more than in a colour picture of this many pixels, three components at two bytes.
inline constexpr qint64 largestUncheckedJpeg = 40'000'000;
inline constexpr quint64 largestJpegCoefficientBytes = quint64(largestUncheckedJpeg) * 3 * 2;

// Whether the JPEG `bytes` (those up to its first scan will do), of `size` as its reader
// says, is decoded within that bound.
bool jpegFits(const QByteArray& bytes, QSize size);

// "This picture is too large to open (40000 × 40000 pixels)."
QString tooLargeMessage(QSize size);

} // namespace PictureFile
