#include "capture/frame_cropper.h"

#include "support/thrown_message.h"

#include <QPainter>

#include <gmock/gmock.h>

namespace {

// An 800 × 600 window: red top half, blue bottom half, a green left quarter.
QImage window()
{
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, 800, 300, Qt::red);
    painter.fillRect(0, 0, 200, 600, Qt::green);
    return image;
}

MediaSample sampleOf(const QImage& image, double time = 4.0)
{
    MediaSample sample = MediaSample::video(image, time, 1.0 / 30);
    sample.timing.decodeTime = time - 0.01;
    return sample;
}

struct CropCase {
    const char* name;
    QRectF crop;
    QSize size;
    QList<std::pair<QPoint, QRgb>> probes; // pixels of the output and their colours
};

class FrameCropperGeometry : public testing::TestWithParam<CropCase> {};

TEST_P(FrameCropperGeometry, KeepsThePartAndScalesItToTheSize)
{
    const CropCase c = GetParam();
    FrameCropper cropper(c.crop, QSizeF(c.size));
    const MediaSample out = cropper.crop(sampleOf(window()));
    ASSERT_EQ(out.image.size(), c.size);
    for (const auto& [point, colour] : c.probes)
        EXPECT_EQ(out.image.pixel(point), colour) << point.x() << ", " << point.y();
}

const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);
const QRgb blue = qRgb(0, 0, 255);

INSTANTIATE_TEST_SUITE_P(
    Crops, FrameCropperGeometry,
    testing::Values(
        // The whole frame, only scaled.
        CropCase{"whole", QRectF(0, 0, 1, 1), QSize(400, 300), {{{50, 10}, green}, {{390, 10}, red}, {{390, 290}, blue}}},
        // The origin is at the top left: the top half is the red one.
        CropCase{"topHalf", QRectF(0, 0, 1, 0.5), QSize(800, 300), {{{790, 0}, red}, {{790, 299}, red}, {{10, 150}, green}}},
        // Each axis scales on its own: the right three quarters of the bottom half into a square.
        CropCase{"squeezed", QRectF(0.25, 0.5, 0.75, 0.5), QSize(100, 100), {{{0, 0}, blue}, {{99, 99}, blue}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameCropper, SourceRectIsInPixelsFromTheTopLeft)
{
    EXPECT_EQ(FrameCropper::sourceRect(QRectF(0, 0, 1, 0.5), 800, 600), QRectF(0, 0, 800, 300));
    EXPECT_EQ(FrameCropper::sourceRect(QRectF(0.25, 0.5, 0.5, 0.25), 800, 600), QRectF(200, 300, 400, 150));
}

TEST(FrameCropper, KeepsThePresentationTimeAndDropsTheDecodeTime)
{
    FrameCropper cropper(QRectF(0, 0, 0.5, 0.5), QSizeF(400, 300));
    const MediaSample out = cropper.crop(sampleOf(window(), 12.25));
    EXPECT_EQ(out.timing.presentationTime, 12.25);
    EXPECT_DOUBLE_EQ(out.timing.duration, 1.0 / 30);
    EXPECT_FALSE(out.timing.decodeTime);
    EXPECT_TRUE(out.dataReady);
}

TEST(FrameCropper, CropsOutsideTheFrameAreRefused)
{
    for (const QRectF& crop : {QRectF(0.5, 0, 0.6, 1), QRectF(0.2, 0.2, 0, 0.5), QRectF(0, -0.1, 1, 0.5)}) {
        FrameCropper cropper(crop, QSizeF(100, 100));
        EXPECT_EQ(thrownMessage([&] { cropper.crop(sampleOf(window())); }), "The recording crop is outside the captured frame.")
            << crop.x() << ", " << crop.y() << ", " << crop.width() << ", " << crop.height();
    }
}

TEST(FrameCropper, CropEndingAtTheEdgeBarelyPastItIsTaken)
{
    // Fractions rounded on their way from the overlay: half a pixel past the right and
    // bottom edges of an 800 × 600 frame.
    const QRectF crop(0.5, 0.5, 0.5 + 0.5 / 800, 0.5 + 0.5 / 600);
    EXPECT_EQ(FrameCropper::sourceRect(crop, 800, 600), QRectF(400, 300, 400, 300));
    FrameCropper cropper(crop, QSizeF(400, 300));
    const MediaSample out = cropper.crop(sampleOf(window()));
    EXPECT_EQ(out.image.pixel(399, 299), qRgb(0, 0, 255));
    // Two pixels past is a crop that does not fit.
    EXPECT_EQ(FrameCropper::sourceRect(QRectF(0.5, 0, 0.5 + 2.0 / 800, 1), 800, 600), std::nullopt);
}

TEST(FrameCropper, BadFramesAndSizesAreErrors)
{
    EXPECT_EQ(thrownMessage([] { FrameCropper(QRectF(0, 0, 1, 1), QSizeF(0, 300)); }),
              "Could not prepare the recording crop.");
    FrameCropper cropper(QRectF(0, 0, 1, 1), QSizeF(100, 100));
    EXPECT_EQ(thrownMessage([&] { cropper.crop(MediaSample::video(QImage(), 1)); }),
              "The screen returned an invalid frame.");
}

TEST(FrameCropper, BuffersReturnToThePoolWhenTheirFramesAreGone)
{
    FrameCropper cropper(QRectF(0, 0, 1, 1), QSizeF(200, 150));
    const QImage source = window();
    const uchar* first = nullptr;
    {
        const MediaSample a = cropper.crop(sampleOf(source));
        const MediaSample b = cropper.crop(sampleOf(source));
        first = a.image.constBits();
        EXPECT_NE(a.image.constBits(), b.image.constBits()); // both in use at once
    }
    const MediaSample again = cropper.crop(sampleOf(source));
    EXPECT_EQ(again.image.constBits(), first);
}

} // namespace
