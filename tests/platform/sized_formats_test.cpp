// Where a picture from elsewhere is bounded from its header before it is decoded, only the
// formats whose reader decodes at the size that header gives are read. An icon's directory
// may say 16 × 16 around a PNG entry of any size, and an Apple icon's reader says no size.
#include "platform/foreign_picture.h"
#include "platform/picture_file.h"
#include "support/icon_pictures.h"
#include "support/written_pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using WrittenPictures::written;

QByteArray littleEndian16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

// A GIF whose screen is `screen` holding one frame of `frame`, its data only a clear code and
// an end: the reader fills the rest.
QByteArray gif(QSize screen, QSize frame)
{
    QByteArray bytes("GIF89a");
    bytes += littleEndian16(screen.width()) + littleEndian16(screen.height());
    bytes += QByteArray("\x80\0\0", 3) + QByteArray("\0\0\0\xff\xff\xff", 6); // two colours
    bytes += char(0x2C) + littleEndian16(0) + littleEndian16(0);
    bytes += littleEndian16(frame.width()) + littleEndian16(frame.height()) + char(0);
    bytes += QByteArray("\x02\x01\x2c\x00\x3b", 5); // code size 2; clear, end; trailer
    return bytes;
}

struct Read {
    bool opened = false;
    QSize header;
    QSize decoded;
};

Read readSized(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    Read read;
    read.opened = ForeignPicture::openSized(reader, &buffer);
    if (read.opened) {
        read.header = reader.size();
        read.decoded = reader.read().size();
    }
    return read;
}

// Each format on the list decodes at the size its header gave, a GIF's frame larger than its
// screen too. A format added to the list without a case here fails.
TEST(SizedFormats, EachDecodesAtTheSizeItsHeaderGives)
{
    QImage picture(37, 23, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    struct Case {
        QByteArray format;
        QByteArray bytes;
        QSize size;
    };
    QList<Case> cases;
    for (const QByteArray& format :
         QList<QByteArray>{"png", "jpeg", "bmp", "pbm", "pgm", "ppm", "tiff", "wbmp", "webp", "xbm", "xpm"})
        cases.append({format, written(picture, format), picture.size()});
    cases.append({"gif", gif({16, 16}, {4000, 3000}), {16, 16}});
    cases.append({"gif", gif({0, 0}, {300, 200}), {300, 200}});

    QList<QByteArray> checked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.constData());
        ASSERT_FALSE(c.bytes.isEmpty());
        const Read read = readSized(c.bytes);
        ASSERT_TRUE(read.opened);
        EXPECT_EQ(read.header, c.size);
        EXPECT_EQ(read.decoded, c.size);
        checked.append(c.format);
    }
    for (const QByteArray& format : ForeignPicture::sizedFormats())
        EXPECT_TRUE(checked.contains(format)) << format.constData() << " is listed unchecked";
}

// Icons are pictures Qt reads, so the refusal is the list's: neither opened to be bounded nor
// read by the editor's open, whose bound on the pixels their headers do not tell.
TEST(SizedFormats, IconsAroundALargerPictureAreNotRead)
{
    QImage large(3000, 2000, QImage::Format_Grayscale8);
    large.fill(0);
    const QByteArray entry = written(large, "png");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"an icon whose directory says 16 x 16", IconPictures::ico(entry)},
        {"an Apple icon", IconPictures::icns(entry)},
        {"a cursor", written(QImage(40, 30, QImage::Format_ARGB32), "cur")},
        {"an icon as Qt writes it", written(QImage(40, 30, QImage::Format_ARGB32), "ico")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader any;
        ASSERT_TRUE(ForeignPicture::open(any, &buffer)) << "Qt reads it here, so the refusal is tested";
        ASSERT_FALSE(any.read().isNull());

        EXPECT_FALSE(readSized(c.bytes).opened);
        buffer.seek(0);
        const PictureFile::Read read = PictureFile::read(&buffer);
        EXPECT_TRUE(read.image.isNull());
        EXPECT_EQ(read.problem, QString());
    }
}

} // namespace
