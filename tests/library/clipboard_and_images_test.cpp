#include "library/image_helpers.h"
#include "library/screenshot_clipboard.h"

#include "model/kelv_error.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage sampleImage(int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, QColor(255, 0, 0));
    p.fillRect(w / 2, h / 2, w / 2, h / 2, QColor(0, 0, 255, 128));
    return image;
}

QString copyMessage(const QImage& image)
{
    try {
        ScreenshotClipboard::copy(image);
    } catch (const KelvError& e) {
        return e.message();
    }
    return {};
}

const QString prepareFailure = "The screenshot could not be prepared for copying. Your previous clipboard is unchanged.";
const QString changedFailure =
    "The clipboard changed before copying finished. Your screenshot is still available; open Edit and try Copy again.";

TEST(ScreenshotClipboard, CopiesOneItemAsPngAndTiffWithSamePixels)
{
    const QImage image = sampleImage();
    ASSERT_EQ(copyMessage(image), "");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasFormat("image/png"));
    ASSERT_TRUE(data->hasFormat("image/tiff"));
    const QImage png = QImage::fromData(data->data("image/png"), "png");
    const QImage tiff = QImage::fromData(data->data("image/tiff"), "tiff");
    const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), expected);
    EXPECT_EQ(tiff.convertToFormat(QImage::Format_ARGB32), expected);
}

TEST(ScreenshotClipboard, EmptyImagesLeaveTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText("before");
    for (const QImage& image : {QImage(), QImage(0, 10, QImage::Format_ARGB32), QImage(10, 0, QImage::Format_RGB32)}) {
        EXPECT_EQ(copyMessage(image), prepareFailure);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    }
}

TEST(ScreenshotClipboard, HighDensityImageCopiesItsPixels)
{
    QImage image = sampleImage(80, 60);
    image.setDevicePixelRatio(2);
    ASSERT_EQ(copyMessage(image), "");
    const QImage png = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "png");
    EXPECT_EQ(png.size(), QSize(80, 60));
}

TEST(ScreenshotClipboard, AnotherWriterRightAfterTheWriteIsReported)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Another program takes over as soon as our item lands.
    auto connection = QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [clipboard] {
        const QMimeData* data = clipboard->mimeData();
        if (data && data->hasFormat("image/png"))
            clipboard->setText("someone else");
    });
    EXPECT_EQ(copyMessage(sampleImage()), changedFailure);
    QObject::disconnect(connection);
    EXPECT_EQ(clipboard->text(), "someone else");
}

TEST(ImageHelpers, PngDataRoundTrips)
{
    const QImage image = sampleImage();
    const auto bytes = pngData(image);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(*bytes).convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_FALSE(pngData(QImage()));
}

} // namespace
