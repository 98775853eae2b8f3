// Sizes of recorded video and stream configurations, and the crop of a display still.
#include "capture/capture_service.h"
#include "model/kelv_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(CaptureSourceOutputSize, LimitsTheLongSideMakesItEvenAndAppliesTheCrop)
{
    struct Row {
        QSizeF size;
        std::optional<QRectF> crop;
        QSize expected;
    };
    const Row rows[] = {
        {{5120, 2880}, std::nullopt, {3840, 2160}},
        {{5120, 2880}, QRectF(0, 0, 0.5, 1), {1920, 2160}},
        {{1921, 1081}, std::nullopt, {1920, 1080}},
        {{1001, 1001}, QRectF(0.25, 0.25, 0.5, 0.5), {500, 500}},
        {{1000, 999}, QRectF(0, 0, 0.333, 0.333), {332, 332}},
        {{1, 1}, std::nullopt, {2, 2}},
        {{100, 100}, QRectF(0, 0, 0.001, 0.001), {2, 2}},
        {{0, 0}, std::nullopt, {2, 2}},
        {{nan, 300}, std::nullopt, {2, 300}}, // the broken side alone falls to the minimum
    };
    for (const Row& row : rows) {
        CaptureSource source;
        source.size = row.size;
        source.windowCrop = row.crop;
        EXPECT_EQ(source.outputSize(), row.expected) << row.size.width() << "x" << row.size.height();
    }
}

TEST(StreamConfiguration, StillsRoundAndRecordingsLimitToEvenSizes)
{
    struct Row {
        bool recording;
        QSizeF size;
        QSize expected;
    };
    const Row rows[] = {
        {false, {2880, 1800}, {2880, 1800}}, {false, {0.4, 0.4}, {1, 1}},        {false, {100.5, 99.49}, {101, 99}},
        {true, {7680, 4320}, {3840, 2160}},  {true, {3001, 1000}, {3000, 1000}}, {true, {1, 1}, {2, 2}},
        {true, {2561, 1441}, {2560, 1440}},
    };
    for (const Row& row : rows) {
        const StreamConfiguration c = CaptureService::configuration(row.recording, row.size, true);
        EXPECT_EQ(QSize(c.width, c.height), row.expected) << row.size.width() << "x" << row.size.height();
    }
}

TEST(StreamConfiguration, StillsNeverShowTheCursorRecordingsFollowTheSetting)
{
    const StreamConfiguration still = CaptureService::configuration(false, {100, 100}, true);
    EXPECT_FALSE(still.showsCursor);
    EXPECT_TRUE(still.capturesBestResolution);
    EXPECT_TRUE(CaptureService::configuration(true, {100, 100}, true).showsCursor);
    const StreamConfiguration recording = CaptureService::configuration(true, {100, 100}, false);
    EXPECT_FALSE(recording.showsCursor);
    EXPECT_FALSE(recording.capturesBestResolution);
    for (const StreamConfiguration& c : {still, recording}) {
        EXPECT_EQ(c.minimumFrameInterval.value, 1);
        EXPECT_EQ(c.minimumFrameInterval.timescale, 30);
        EXPECT_EQ(c.queueDepth, 6);
        EXPECT_EQ(c.pixelFormat, QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(c.colorSpace, QColorSpace::SRgb);
        EXPECT_TRUE(c.ignoresShadowsSingleWindow);
        EXPECT_FALSE(c.sourceRect);
    }
}

// Each pixel holds its own coordinates, so a crop shows where it was cut.
QImage coordinateImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

QPoint originOf(const QImage& cropped)
{
    const QRgb p = cropped.pixel(0, 0);
    return QPoint(qRed(p) + (qBlue(p) / 16) * 256, qGreen(p) + (qBlue(p) % 16) * 256);
}

TEST(CaptureCrop, ScalesToPixelsTakesTheEnclosingWholePixelsAndClips)
{
    const QImage image = coordinateImage(200, 100); // a 100 x 50 point display at twice the pixels
    struct Row {
        QRectF rect;
        QRect expected;
    };
    const Row rows[] = {
        {{10.2, 10.2, 20, 20}, {20, 20, 41, 41}},    {{0, 0, 100, 50}, {0, 0, 200, 100}},
        {{90, 40, 20, 20}, {180, 80, 20, 20}}, // clipped at the far edges
        {{-5, -5, 10, 10}, {0, 0, 10, 10}},    // clipped at the near edges
        {{99.9, 49.9, 0.05, 0.05}, {199, 99, 1, 1}},
    };
    for (const Row& row : rows) {
        const QImage cropped = CaptureService::crop(image, row.rect, QSizeF(100, 50));
        EXPECT_EQ(QRect(originOf(cropped), cropped.size()), row.expected) << row.rect.x() << "," << row.rect.y();
    }
}

TEST(CaptureCrop, RefusesInvalidAndOutsideRegionsWithTheirSentences)
{
    const QImage image = coordinateImage(200, 100);
    const QString invalid = "The capture region is invalid. Select the area again.";
    const QString outside = "The capture region is outside the display. Select the area again.";
    struct Row {
        QRectF rect;
        QSizeF display;
        QString message;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {{10, 10, 0, 20}, {100, 50}, invalid},
        {{10, 10, 20, -1}, {100, 50}, invalid},
        {{nan, 10, 20, 20}, {100, 50}, invalid},
        {{10, 10, nan, 20}, {100, 50}, invalid},
        {{inf, 10, 20, 20}, {100, 50}, invalid},
        {{10, 10, 20, 20}, {0, 50}, invalid},
        {{10, 10, 20, 20}, {100, -50}, invalid},
        {{150, 10, 20, 20}, {100, 50}, outside}, // right of the image after scaling
        {{100, 0, 5, 5}, {100, 50}, outside},    // starts on the far edge
        {{-30, -30, 10, 10}, {100, 50}, outside},
    };
    for (const Row& row : rows) {
        try {
            CaptureService::crop(image, row.rect, row.display);
            ADD_FAILURE() << "no error for " << row.rect.x() << "," << row.rect.width();
        } catch (const KelvError& e) {
            EXPECT_EQ(e.message(), row.message) << row.rect.x() << "," << row.rect.width();
        }
    }
}

} // namespace
