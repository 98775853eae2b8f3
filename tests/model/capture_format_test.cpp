#include "model/camera_layout.h"
#include "model/capture_format.h"
#include "model/json_codec.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(CaptureFormat, CasesInOrderWithTitlesRatiosAndCameraSizes)
{
    struct Case {
        CaptureFormat format;
        const char* raw;
        QString title;
        std::optional<double> ratio;
        double cameraSize;
    };
    const Case cases[] = {
        {CaptureFormat::free, "free", QStringLiteral("Freeform"), std::nullopt, 0.35},
        {CaptureFormat::portrait, "portrait", QStringLiteral("9:16 \u2022 Vertical"), 0.5625, 0.6},
        {CaptureFormat::landscape, "landscape", QStringLiteral("16:9 \u2022 Wide"), 1.7777777777777777, 0.35},
        {CaptureFormat::square, "square", QStringLiteral("1:1 \u2022 Square"), 1.0, 0.35},
        {CaptureFormat::social, "social", QStringLiteral("4:5 \u2022 Feed"), 0.8, 0.6},
    };
    QList<CaptureFormat> expectedOrder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        expectedOrder << c.format;
        EXPECT_EQ(c.format.rawValue(), QLatin1String(c.raw));
        EXPECT_EQ(c.format.id(), QLatin1String(c.raw));
        EXPECT_EQ(c.format.title(), c.title);
        EXPECT_EQ(c.format.aspectRatio(), c.ratio);
        EXPECT_EQ(c.format.defaultCameraSize(), c.cameraSize);
        EXPECT_EQ(CaptureFormat::fromRawValue(QLatin1String(c.raw)), c.format);
        EXPECT_EQ(Json::fromValue<CaptureFormat>(Json::toValue(c.format)), c.format);
    }
    EXPECT_EQ(CaptureFormat::allCases(), expectedOrder);
    EXPECT_EQ(QSet<CaptureFormat>(expectedOrder.begin(), expectedOrder.end()).size(), 5);
}

TEST(CaptureFormat, CanvasSizes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        CaptureFormat format;
        QSizeF source;
        QSizeF canvas;
    };
    const Case cases[] = {
        {CaptureFormat::free, {1367, 769}, {1366, 768}},
        {CaptureFormat::free, {1920, 1080}, {1920, 1080}},
        {CaptureFormat::free, {1, 3}, {2, 2}},
        {CaptureFormat::free, {0, 0}, {2, 2}},
        {CaptureFormat::free, {-10, 7.9}, {2, 6}},
        {CaptureFormat::free, {nan, 100}, {2, 100}},
        {CaptureFormat::free, {501, inf}, {500, 2}},
        {CaptureFormat::portrait, {1367, 769}, {1080, 1920}},
        {CaptureFormat::landscape, {nan, nan}, {1920, 1080}},
        {CaptureFormat::square, {10, 10}, {1920, 1920}},
        {CaptureFormat::social, {0, 0}, {1536, 1920}},
    };
    for (const Case& c : cases) {
        const QSizeF canvas = c.format.canvasSize(c.source);
        EXPECT_EQ(canvas.width(), c.canvas.width()) << c.format.rawValue().toStdString() << " " << c.source.width();
        EXPECT_EQ(canvas.height(), c.canvas.height()) << c.format.rawValue().toStdString() << " " << c.source.height();
    }
}

TEST(CaptureFormat, RawValuesAreExact)
{
    for (const char* raw : {"Portrait", "PORTRAIT", " portrait", "portrait ", "", "Freeform", "wide"})
        EXPECT_FALSE(CaptureFormat::fromRawValue(QLatin1String(raw))) << raw;
    EXPECT_EQ(CaptureFormat::fromRawValue(QStringLiteral("portrait")), CaptureFormat::portrait);
    EXPECT_THROW(Json::decode<QList<CaptureFormat>>("[\"free\",\"Square\"]"), KelvError);
}

TEST(CameraLayout, CasesInOrderWithTitlesAndSymbols)
{
    struct Case {
        CameraLayout layout;
        const char* raw;
        const char* title;
        const char* symbol;
    };
    const Case cases[] = {
        {CameraLayout::screen, "screen", "Screen", "display"},
        {CameraLayout::pip, "pip", "Picture in picture", "pip"},
        {CameraLayout::camera, "camera", "Camera", "person.crop.rectangle"},
        {CameraLayout::split, "split", "Split", "rectangle.split.2x1"},
        {CameraLayout::screenPip, "screenPip", "Screen in corner", "pip.swap"},
    };
    QList<CameraLayout> expectedOrder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        expectedOrder << c.layout;
        EXPECT_EQ(c.layout.rawValue(), QLatin1String(c.raw));
        EXPECT_EQ(c.layout.id(), QLatin1String(c.raw));
        EXPECT_EQ(c.layout.title(), QLatin1String(c.title));
        EXPECT_EQ(c.layout.symbolName(), QLatin1String(c.symbol));
        EXPECT_EQ(CameraLayout::fromRawValue(QLatin1String(c.raw)), c.layout);
        EXPECT_EQ(Json::fromValue<CameraLayout>(Json::toValue(c.layout)), c.layout);
    }
    EXPECT_EQ(CameraLayout::allCases(), expectedOrder);
    for (const char* raw : {"screenpip", "ScreenPip", "Screen", "pip.swap", ""})
        EXPECT_FALSE(CameraLayout::fromRawValue(QLatin1String(raw))) << raw;
}

} // namespace
