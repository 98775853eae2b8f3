#include "model/capture_branding.h"
#include "model/kelv_error.h"
#include "rendering/branding_renderer.h"
#include "support/golden_image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

CaptureBranding logoBranding(QColor colour = Qt::red)
{
    CaptureBranding branding;
    branding.enabled = true;
    branding.usesLogo = true;
    branding.logoPNG = encoded(solid(10, 10, colour), "png");
    return branding;
}

CaptureBranding textBranding(QString text)
{
    CaptureBranding branding;
    branding.enabled = true;
    branding.text = std::move(text);
    return branding;
}

QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const KelvError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

class BrandingRendererTest : public testing::Test {
protected:
    void SetUp() override { GoldenImage::pinFonts(); }
    QTemporaryDir dir;
};

TEST_F(BrandingRendererTest, AbsentOrDisabledBrandingLeavesThePictureAlone)
{
    const QImage picture = solid(200, 100, Qt::white);
    CaptureBranding off = logoBranding();
    off.enabled = false;
    EXPECT_EQ(BrandingRenderer::apply(picture, off).cacheKey(), picture.cacheKey());
    EXPECT_EQ(BrandingRenderer::apply(picture, std::nullopt).cacheKey(), picture.cacheKey());
    // Enabled but nothing to draw: a new picture equal to the old.
    CaptureBranding empty = textBranding("   ");
    const QImage same = BrandingRenderer::apply(picture, empty);
    EXPECT_NE(same.cacheKey(), picture.cacheKey());
    EXPECT_EQ(same.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
    CaptureBranding broken = logoBranding();
    broken.logoPNG = QByteArray("not a picture");
    EXPECT_TRUE(BrandingRenderer::graphic(broken).isNull());
    CaptureBranding none = logoBranding();
    none.logoPNG.reset();
    none.text = "ignored with a logo";
    EXPECT_TRUE(BrandingRenderer::graphic(none).isNull());
}

TEST_F(BrandingRendererTest, TextIsCutToItsFirst120CharactersThenTrimmed)
{
    const QString a119(119, QLatin1Char('a'));
    struct Case {
        QString text;
        QString drawn; // empty: no graphic
    };
    for (const Case& c : {Case{a119 + QStringLiteral(" ") + QString(30, QLatin1Char('b')), a119},
                          Case{QString(120, QLatin1Char(' ')) + QStringLiteral("word"), QString()},
                          Case{QStringLiteral("   "), QString()}, Case{QString(), QString()},
                          Case{QStringLiteral("\n  word \t\n"), QStringLiteral("word")},
                          Case{QStringLiteral("e\u0301") + QString(119, QLatin1Char('x')) + QStringLiteral("yz"),
                               QStringLiteral("e\u0301") + QString(119, QLatin1Char('x'))}}) {
        const QImage graphic = BrandingRenderer::graphic(textBranding(c.text));
        if (c.drawn.isEmpty()) {
            EXPECT_TRUE(graphic.isNull()) << qPrintable(c.text);
            continue;
        }
        QFont font = QGuiApplication::font();
        font.setPixelSize(64);
        font.setWeight(QFont::DemiBold);
        const QSizeF size = QFontMetricsF(font).size(0, c.drawn);
        EXPECT_EQ(graphic.size(), QSize(int(std::ceil(size.width())) + 4, int(std::ceil(size.height())) + 4))
            << qPrintable(c.text);
        EXPECT_EQ(graphic, BrandingRenderer::graphic(textBranding(c.drawn)));
    }
}

TEST_F(BrandingRendererTest, TextGraphicIsTransparentAroundGlyphsInItsColour)
{
    CaptureBranding branding = textBranding("Kelvoran");
    branding.color = "00FF00";
    const QImage graphic = BrandingRenderer::graphic(branding).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(graphic.pixel(0, 0)), 0);
    int green = 0;
    for (int y = 0; y < graphic.height(); ++y)
        for (int x = 0; x < graphic.width(); ++x)
            green += graphic.pixel(x, y) == qRgba(0, 255, 0, 255);
    EXPECT_GT(green, 500);
    branding.color = "not hex";
    const QImage orange = BrandingRenderer::graphic(branding).convertToFormat(QImage::Format_ARGB32);
    int fallback = 0;
    for (int y = 0; y < orange.height(); ++y)
        for (int x = 0; x < orange.width(); ++x)
            fallback += orange.pixel(x, y) == qRgba(0xFF, 0x65, 0x4F, 255);
    EXPECT_GT(fallback, 500);
}

TEST_F(BrandingRendererTest, OpacityIsClampedAndDefaultsWhenNotANumber)
{
    struct Case {
        double opacity;
        double drawn;
    };
    for (const Case& c : {Case{1.7, 1.0}, Case{-0.2, 0.0}, Case{std::numeric_limits<double>::quiet_NaN(), 0.8},
                          Case{std::numeric_limits<double>::infinity(), 0.8}, Case{0.5, 0.5}}) {
        CaptureBranding branding = logoBranding(Qt::red);
        branding.opacity = c.opacity;
        const QImage result = BrandingRenderer::apply(solid(1000, 1000, Qt::white), branding);
        // The default record puts the logo at (770, 770, 200, 200).
        const QRgb centre = result.pixel(870, 870);
        EXPECT_EQ(qRed(centre), 255);
        EXPECT_NEAR(qGreen(centre), 255 * (1 - c.drawn), 1.5) << c.opacity;
        EXPECT_EQ(result.pixel(760, 870), qRgb(255, 255, 255));
        EXPECT_EQ(result.pixel(975, 870), qRgb(255, 255, 255)); // the 30-pixel margin stays free
    }
}

TEST_F(BrandingRendererTest, DrawsWithinTheGivenRectangle)
{
    QImage canvas = solid(400, 300, Qt::white);
    CaptureBranding branding = logoBranding(Qt::blue);
    branding.opacity = 1;
    branding.position = 0;
    {
        QPainter painter(&canvas);
        BrandingRenderer::draw(painter, branding, QRectF(100, 50, 200, 200));
    }
    // Margin 0.03 of 200 = 6, width 0.2 of 200 = 40: the logo covers (106, 56) to (146, 96).
    EXPECT_EQ(canvas.pixel(110, 60), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(144, 94), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(104, 60), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(148, 60), qRgb(255, 255, 255));
}

TEST_F(BrandingRendererTest, LogoImportRefusesLargeAndUnreadableFiles)
{
    const QString large = dir.filePath("large.png");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encoded(solid(20, 20, Qt::red), "png"));
        ASSERT_TRUE(file.resize(12'000'000));
    }
    EXPECT_EQ(errorOf([&] { BrandingRenderer::importLogo(large); }), "Choose a logo smaller than 10 MB.");

    const QString text = dir.filePath("notes.png");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray line("These are notes, not a picture.\n");
        for (int written = 0; written < 9'900'000; written += line.size())
            file.write(line);
    }
    EXPECT_EQ(errorOf([&] { BrandingRenderer::importLogo(text); }),
              "This logo could not be read. Choose a PNG or JPEG image.");

    const QString missing = dir.filePath("missing.png");
    EXPECT_TRUE(errorOf([&] { BrandingRenderer::importLogo(missing); }).startsWith("The logo file could not be opened: "));
}

TEST_F(BrandingRendererTest, LogoImportBoundsTheLongerSideTo1024)
{
    struct Case {
        QSize size;
        const char* format;
        QSize stored;
    };
    for (const Case& c :
         {Case{QSize(4000, 3000), "jpeg", QSize(1024, 768)}, Case{QSize(300, 200), "png", QSize(300, 200)},
          Case{QSize(1500, 3000), "png", QSize(512, 1024)}, Case{QSize(1024, 10), "png", QSize(1024, 10)}}) {
        const QString path = dir.filePath(QStringLiteral("logo.%1").arg(c.format));
        ASSERT_TRUE(solid(c.size.width(), c.size.height(), QColor(30, 120, 200)).save(path, c.format));
        const QByteArray png = BrandingRenderer::importLogo(path);
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(png).size(), c.stored);
    }
}

// A JPEG whose EXIF orientation says "turn 90 degrees clockwise to show".
QByteArray rotatedJpeg()
{
    QImage image = solid(60, 40, Qt::white);
    QPainter(&image).fillRect(0, 0, 20, 10, Qt::red);
    QByteArray jpeg = encoded(image, "jpeg");
    QByteArray tiff("II*\0", 4);
    auto le16 = [&](quint16 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](quint32 v) { le16(quint16(v & 0xFFFF)), le16(quint16(v >> 16)); };
    le32(8);      // first directory right after the header
    le16(1);      // one entry
    le16(0x0112); // orientation
    le16(3);      // short
    le32(1);      // one value
    le16(6), le16(0);
    le32(0); // no further directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

TEST_F(BrandingRendererTest, RotatedCameraPicturesAreStoredUpright)
{
    const QString path = dir.filePath("camera.jpg");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rotatedJpeg());
    }
    const QImage stored = QImage::fromData(BrandingRenderer::importLogo(path));
    ASSERT_EQ(stored.size(), QSize(40, 60));
    // The red corner, top left in the file, shows top right once turned.
    EXPECT_GT(qRed(stored.pixel(35, 5)), 200);
    EXPECT_LT(qGreen(stored.pixel(35, 5)), 80);
    EXPECT_GT(qGreen(stored.pixel(5, 5)), 200);
}

TEST_F(BrandingRendererTest, LogosWhosePngWouldPassFiveMegabytesAreRefused)
{
    // Sixteen bits of noise per channel stay sixteen bits and do not compress.
    QImage noise(1024, 1024, QImage::Format_RGBA64);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (qsizetype i = 0; i < noise.bytesPerLine() / 4; ++i)
            line[i] = random.generate() | 0xFFFF0000u * (i % 2); // opaque alpha in every second word
    }
    const QString path = dir.filePath("noise.png");
    ASSERT_TRUE(noise.save(path, "png", 0));
    ASSERT_LT(QFileInfo(path).size(), 10'000'000);
    EXPECT_EQ(errorOf([&] { BrandingRenderer::importLogo(path); }),
              "This logo could not be read. Choose a PNG or JPEG image.");
}

} // namespace
