#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

class QIODevice;
class QImageReader;

// Decoding pictures that come from elsewhere: a guide's steps and logo, a project's logo,
// files in the capture folder. Their format is taken from their content, as Qt's readers
// would guess it, but never one whose reader opens other files: an SVG loads the pictures
// it names by path, which pulls the user's own files into the picture, and a pipe named
// there holds the thread in its open.
namespace ForeignPicture {

// Points `reader` at `device` (open for reading) with the format its content shows, and
// no other. The format is chosen from the first bytes alone, before the reader is asked
// anything. False, and the reader left as it was, when the content is no picture Qt
// reads, is one of the formats that open other files, or, with `accepted` not empty, is
// none of those.
bool open(QImageReader& reader, QIODevice* device, const QList<QByteArray>& accepted = {});

// The picture `bytes` hold, read as open() allows; null otherwise.
QImage decode(const QByteArray& bytes);

// The formats whose reader decodes a picture at the size its header gives, so a picture in
// one of them can be bounded before it is decoded. The list names those shown to agree, not
// those that do not: an icon's directory says 16 × 16 around an entry decoded at its own
// size, and a reader installed later is not known to agree.
const QList<QByteArray>& sizedFormats();

// open(), for a picture that is to be bounded from its header: only one of sizedFormats()
// whose header gives a size. False, and the reader left without a device, otherwise.
bool openSized(QImageReader& reader, QIODevice* device);

} // namespace ForeignPicture
