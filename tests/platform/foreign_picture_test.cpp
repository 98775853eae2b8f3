#include "platform/foreign_picture.h"
#include "support/naming_svg.h"
#include "support/pipe_trap.h"
#include "support/written_pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using WrittenPictures::written;

// Every raster format Qt reads here still decodes, to the very picture Qt's own guess gives;
// the formats whose reader opens the files a picture names decode to nothing, and open nothing.
TEST(ForeignPicture, RasterFormatsDecodeAndPicturesThatNameFilesDoNot)
{
    QTemporaryDir dir;
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString own = dir.filePath("own.png");
    ASSERT_TRUE(red.save(own));
    PipeTrap pipe(dir.filePath("pipe"));
    ASSERT_TRUE(pipe.made());

    QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    formats.removeAll("jpg");
    formats.removeAll("tif");
    ASSERT_TRUE(formats.contains("png") && formats.contains("jpeg") && formats.contains("webp"));
    for (const QByteArray& format : formats) {
        const QByteArray bytes = written(red, format);
        ASSERT_FALSE(bytes.isEmpty()) << format.constData();
        const QImage decoded = ForeignPicture::decode(bytes);
        EXPECT_FALSE(decoded.isNull()) << format.constData();
        EXPECT_EQ(decoded, QImage::fromData(bytes)) << format.constData();
    }
    // Qt reads GIF but does not write it: one white pixel.
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    EXPECT_EQ(ForeignPicture::decode(gif).size(), QSize(1, 1));

    for (const QString& named : {own, dir.filePath("pipe")}) {
        const QByteArray svg = namingSvg(named);
        ASSERT_FALSE(QImage::fromData(namingSvg(own)).isNull()) << "Qt reads SVG here, so the refusal is tested";
        EXPECT_TRUE(ForeignPicture::decode(svg).isNull()) << named.toStdString();
        QBuffer buffer;
        buffer.setData(svg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader;
        EXPECT_FALSE(ForeignPicture::open(reader, &buffer));
    }
    EXPECT_FALSE(pipe.opened());
    EXPECT_TRUE(ForeignPicture::decode("no picture at all").isNull());
    EXPECT_TRUE(ForeignPicture::decode({}).isNull());
}

// A caller may narrow the formats further; the content decides, not the name.
TEST(ForeignPicture, OnlyTheAcceptedFormatsOpen)
{
    QImage blue(8, 6, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QList<QByteArray> photos{"png", "jpeg"};
    const struct {
        QByteArray format;
        bool opens;
    } cases[] = {{"png", true}, {"jpeg", true}, {"bmp", false}, {"webp", false}};
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.setData(written(blue, c.format));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader;
        ASSERT_EQ(ForeignPicture::open(reader, &buffer, photos), c.opens) << c.format.constData();
        if (c.opens)
            EXPECT_EQ(reader.read().size(), QSize(8, 6)) << c.format.constData();
    }
}

} // namespace
