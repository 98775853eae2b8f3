#include "model/capture_geometry.h"
#include "rect_assertions.h"

#include "model/camera_layout.h"
#include "model/capture_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::optional<double> noAspect = std::nullopt;
constexpr double wide = 16.0 / 9.0;

testing::AssertionResult inside(const QRectF& r, const QRectF& bounds, double eps = 1e-9)
{
    if (r.left() >= bounds.left() - eps && r.top() >= bounds.top() - eps && r.right() <= bounds.right() + eps
        && r.bottom() <= bounds.bottom() + eps)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << qPrintable(describe(r)) << " leaves " << qPrintable(describe(bounds));
}

// A screen of 1440 x 900 points, and a second one to its right as X11 places them.
const QRectF laptop(0, 0, 1440, 900);
const QRectF monitor(1440, 0, 1920, 1080);
const QRectF canvas(0, 0, 800, 600);

QRectF around(double x, double y)
{
    return {x - 5, y - 5, 10, 10};
}

TEST(CaptureGeometryTest, CenteredRegion)
{
    struct Case {
        const char* name;
        QSizeF pixels;
        double scale;
        QRectF around;
        QRectF screen;
        std::optional<QRectF> want;
    };
    const Case cases[] = {
        {"centred on the pointer", {1920, 1080}, 2, around(650, 450), laptop, QRectF(170, 180, 960, 540)},
        {"pushed in from the top-left", {1920, 1080}, 2, around(100, 50), laptop, QRectF(0, 0, 960, 540)},
        {"pushed in from the bottom-right", {1920, 1080}, 2, around(1400, 880), laptop, QRectF(480, 360, 960, 540)},
        {"on a screen that does not start at 0", {1920, 1080}, 2, around(1500, 100), monitor, QRectF(1440, 0, 960, 540)},
        {"exactly the screen", {2880, 1800}, 2, around(10, 10), laptop, QRectF(0, 0, 1440, 900)},
        {"smallest size at scale 1", {16, 16}, 1, around(650, 450), laptop, QRectF(642, 442, 16, 16)},
        {"15 pixels wide", {15, 100}, 1, around(650, 450), laptop, std::nullopt},
        {"15 pixels high", {100, 15}, 1, around(650, 450), laptop, std::nullopt},
        {"scale 0", {1920, 1080}, 0, around(650, 450), laptop, std::nullopt},
        {"negative scale", {1920, 1080}, -2, around(650, 450), laptop, std::nullopt},
        {"NaN scale", {1920, 1080}, nan, around(650, 450), laptop, std::nullopt},
        {"infinite scale", {1920, 1080}, inf, around(650, 450), laptop, std::nullopt},
        {"NaN width", {nan, 1080}, 1, around(650, 450), laptop, std::nullopt},
        {"infinite height", {1920, inf}, 1, around(650, 450), laptop, std::nullopt},
        {"wider than the screen", {2882, 1000}, 2, around(650, 450), laptop, std::nullopt},
        {"higher than the screen", {1000, 1802}, 2, around(650, 450), laptop, std::nullopt},
        {"NaN centre", {1920, 1080}, 2, QRectF(nan, 0, 10, 10), laptop, std::nullopt},
        {"empty screen", {1920, 1080}, 2, around(650, 450), QRectF(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = CaptureGeometry::centeredRegion(c.pixels, c.scale, c.around, c.screen);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_TRUE(near(*got, *c.want));
        }
    }
}

TEST(CaptureGeometryTest, MovedRect)
{
    struct Case {
        const char* name;
        QRectF rect;
        QPointF delta;
        QRectF want;
    };
    const QRectF frame(300, 200, 100, 100);
    const Case cases[] = {
        {"stops at the left edge", frame, {-500, 0}, {0, 200, 100, 100}},
        {"moves freely inside", frame, {50, -20}, {350, 180, 100, 100}},
        {"stops at the bottom-right", frame, {900, 900}, {700, 500, 100, 100}},
        {"larger than the bounds: the maximum edge wins", {0, 0, 900, 100}, {-50, 0}, {-100, 0, 900, 100}},
        {"NaN delta does not move", frame, {nan, 10}, {300, 210, 100, 100}},
        {"infinite delta does not move", frame, {-inf, inf}, frame},
        {"reversed rectangle", {400, 300, -100, -100}, {-500, 0}, {0, 200, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CaptureGeometry::movedRect(c.rect, c.delta, canvas), c.want));
    }
}

TEST(CaptureGeometryTest, ResizedRect)
{
    struct Case {
        const char* name;
        QRectF rect;
        int corner;
        QPointF delta;
        std::optional<double> aspect;
        QRectF want;
    };
    const QRectF frame(100, 100, 200, 150);
    const Case cases[] = {
        {"bottom-right grows", frame, 3, {10, 10}, noAspect, {100, 100, 210, 160}},
        {"bottom-right up to the room", frame, 3, {1000, 1000}, noAspect, {100, 100, 700, 500}},
        {"bottom-right stops at 32 x 32", frame, 3, {-500, -500}, noAspect, {100, 100, 32, 32}},
        {"top-left grows up and left", frame, 0, {-10, -10}, noAspect, {90, 90, 210, 160}},
        {"top-right grows up and right", frame, 1, {10, -10}, noAspect, {100, 90, 210, 160}},
        {"bottom-left grows down and left", frame, 2, {-10, 10}, noAspect, {90, 100, 210, 160}},
        {"top-left up to the room", frame, 0, {-1000, -1000}, noAspect, {0, 0, 300, 250}},
        {"top-left shrinks to 32 x 32 at the far corner", frame, 0, {500, 500}, noAspect, {268, 218, 32, 32}},
        {"the room wins over the minimum", {780, 580, 20, 20}, 3, {0, 0}, noAspect, {780, 580, 20, 20}},
        {"NaN delta keeps the size", frame, 3, {nan, nan}, noAspect, frame},
        {"zero aspect means none", frame, 3, {10, 10}, 0.0, {100, 100, 210, 160}},
        {"negative aspect means none", frame, 3, {10, 10}, -1.0, {100, 100, 210, 160}},
        {"NaN aspect means none", frame, 3, {10, 10}, nan, {100, 100, 210, 160}},
        {"wide aspect, top-left",
         {100, 100, 320, 180},
         0,
         {-50, -10},
         wide,
         {57.74480712166172, 76.2314540059347, 362.2551928783383, 203.7685459940653}},
        {"square aspect held to the room", {700, 500, 50, 50}, 3, {200, 200}, 1.0, {700, 500, 100, 100}},
        {"square aspect held to the height room", {100, 500, 50, 50}, 3, {400, 400}, 1.0, {100, 500, 100, 100}},
        {"tall aspect keeps a 32 wide minimum", frame, 3, {-500, -500}, 0.5, {100, 100, 32, 64}},
        {"wide aspect keeps a 32 high minimum", frame, 3, {-500, -500}, 2.0, {100, 100, 64, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CaptureGeometry::resizedRect(c.rect, c.corner, c.delta, c.aspect, canvas), c.want, 1e-9));
    }
}

TEST(CaptureGeometryTest, PipRect)
{
    struct Case {
        const char* name;
        int corner;
        QSizeF canvas;
        double size;
        QRectF want;
    };
    const QSizeF hd(1920, 1080);
    const Case cases[] = {
        {"bottom-right", 3, hd, 0.35, {1210.2, 538.2, 672, 504}},
        {"top-left", 0, hd, 0.35, {37.8, 37.8, 672, 504}},
        {"top-right", 1, hd, 0.35, {1210.2, 37.8, 672, 504}},
        {"bottom-left", 2, hd, 0.35, {37.8, 538.2, 672, 504}},
        {"size 2 clamps to 0.9, then to the height", 3, hd, 2.0, {543, 37.8, 1339.2, 1004.4}},
        {"size 0.1 clamps to 0.15", 0, hd, 0.1, {37.8, 37.8, 288, 216}},
        {"NaN size uses 0.35", 3, hd, nan, {1210.2, 538.2, 672, 504}},
        {"infinite size uses 0.35", 3, hd, inf, {1210.2, 538.2, 672, 504}},
        {"portrait canvas", 3, {1080, 1920}, 0.6, {394.2, 1396.2, 648, 486}},
        {"empty canvas", 3, {0, 0}, 0.35, {0, 0, 0, 0}},
        {"NaN canvas", 3, {nan, 1080}, 0.35, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CaptureGeometry::pipRect(c.corner, c.canvas, c.size), c.want, 1e-9));
    }
}

TEST(CaptureGeometryTest, LayoutFrames)
{
    struct Case {
        const char* name;
        CameraLayout layout;
        int corner;
        QSizeF canvas;
        CaptureGeometry::LayoutFrames want;
    };
    const QSizeF hd(1920, 1080);
    const QRectF whole(0, 0, 1920, 1080);
    const QRectF corner3(1210.2, 538.2, 672, 504);
    const Case cases[] = {
        {"screen only", CameraLayout::screen, 3, hd, {whole, std::nullopt}},
        {"camera in the corner", CameraLayout::pip, 3, hd, {whole, corner3}},
        {"camera in the top-left corner", CameraLayout::pip, 0, hd, {whole, QRectF(37.8, 37.8, 672, 504)}},
        {"camera only", CameraLayout::camera, 3, hd, {std::nullopt, whole}},
        {"split on a wide canvas is side by side",
         CameraLayout::split,
         3,
         hd,
         {QRectF(0, 0, 960, 1080), QRectF(960, 0, 960, 1080)}},
        {"split on a square canvas is side by side",
         CameraLayout::split,
         3,
         {1920, 1920},
         {QRectF(0, 0, 960, 1920), QRectF(960, 0, 960, 1920)}},
        {"split on a vertical canvas stacks screen above camera",
         CameraLayout::split,
         3,
         {1080, 1920},
         {QRectF(0, 0, 1080, 960), QRectF(0, 960, 1080, 960)}},
        {"screen in the corner", CameraLayout::screenPip, 3, hd, {corner3, whole}},
        {"NaN canvas counts as empty", CameraLayout::screen, 3, {nan, 1080}, {QRectF(), std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = CaptureGeometry::layoutFrames(c.layout, c.corner, c.canvas, 0.35);
        ASSERT_EQ(got.screen.has_value(), c.want.screen.has_value());
        ASSERT_EQ(got.camera.has_value(), c.want.camera.has_value());
        if (got.screen) {
            EXPECT_TRUE(near(*got.screen, *c.want.screen)) << "screen";
        }
        if (got.camera) {
            EXPECT_TRUE(near(*got.camera, *c.want.camera)) << "camera";
        }
    }
}

TEST(CaptureGeometryTest, LayoutFramesCompareExactly)
{
    const CaptureGeometry::LayoutFrames frames{QRectF(0, 0, 1920, 1080), QRectF(1210.2, 538.2, 672, 504)};
    EXPECT_EQ(frames, frames);
    CaptureGeometry::LayoutFrames moved = frames;
    moved.camera->translate(1e-9, 0);
    EXPECT_NE(frames, moved);
    moved = frames;
    moved.screen->setWidth(1920 + 1e-10);
    EXPECT_NE(frames, moved);
    moved = frames;
    moved.camera.reset();
    EXPECT_NE(frames, moved);
}

// Every layout on every canvas format, with each format's default camera size: the pictures
// stay on the canvas, the one filling it covers it all, and split halves tile it.
TEST(CaptureGeometryTest, LayoutFramesOnEveryFormat)
{
    const QSizeF source(1366, 768);
    for (const CaptureFormat format : CaptureFormat::allCases()) {
        const QSizeF canvas = format.canvasSize(source);
        const QRectF whole(QPointF(), canvas);
        for (const CameraLayout layout : CameraLayout::allCases()) {
            for (int corner = 0; corner < 4; ++corner) {
                SCOPED_TRACE(testing::Message() << qPrintable(format.rawValue()) << " " << qPrintable(layout.rawValue())
                                                << " corner " << corner);
                const double size = format.defaultCameraSize();
                const auto frames = CaptureGeometry::layoutFrames(layout, corner, canvas, size);
                const QRectF pip = CaptureGeometry::pipRect(corner, canvas, size);
                ASSERT_TRUE(inside(pip, whole));
                const bool showsScreen = layout != CameraLayout::camera;
                const bool showsCamera = layout != CameraLayout::screen;
                ASSERT_EQ(frames.screen.has_value(), showsScreen);
                ASSERT_EQ(frames.camera.has_value(), showsCamera);
                switch (layout) {
                case CameraLayout::screen:
                    EXPECT_EQ(*frames.screen, whole);
                    break;
                case CameraLayout::pip:
                    EXPECT_EQ(*frames.screen, whole);
                    EXPECT_EQ(*frames.camera, pip);
                    break;
                case CameraLayout::camera:
                    EXPECT_EQ(*frames.camera, whole);
                    break;
                case CameraLayout::screenPip:
                    EXPECT_EQ(*frames.screen, pip);
                    EXPECT_EQ(*frames.camera, whole);
                    break;
                case CameraLayout::split:
                    EXPECT_EQ(frames.screen->united(*frames.camera), whole);
                    EXPECT_FALSE(frames.screen->intersects(*frames.camera));
                    EXPECT_EQ(frames.screen->size(), frames.camera->size());
                    // The screen takes the left or top half: side by side unless the canvas is taller.
                    EXPECT_EQ(frames.screen->topLeft(), QPointF(0, 0));
                    if (canvas.width() >= canvas.height()) {
                        EXPECT_EQ(frames.screen->height(), canvas.height());
                    } else {
                        EXPECT_EQ(frames.screen->width(), canvas.width());
                    }
                    break;
                }
            }
        }
    }
}

TEST(CaptureGeometryTest, FramingRect)
{
    struct Case {
        const char* name;
        QRectF bounds;
        std::optional<double> aspect;
        QPointF focus;
        double scale;
        QRectF want;
    };
    const QRectF b(0, 0, 1000, 500);
    const Case cases[] = {
        {"whole bounds", b, noAspect, {0.5, 0.5}, 1, b},
        {"scale 0.05 uses 0.1", b, noAspect, {0.5, 0.5}, 0.05, {450, 225, 100, 50}},
        {"NaN scale uses 0.1", b, noAspect, {0.5, 0.5}, nan, {450, 225, 100, 50}},
        {"scale 3 uses 1", b, noAspect, {0.5, 0.5}, 3, b},
        {"focus (1, 1) touches the maximum corner", b, noAspect, {1, 1}, 0.5, {500, 250, 500, 250}},
        {"focus (0, 0) touches the minimum corner", b, noAspect, {0, 0}, 0.5, {0, 0, 500, 250}},
        {"focus near the top is not flipped", b, noAspect, {0.5, 0.3}, 0.2, {400, 100, 200, 100}},
        {"NaN focus centres", b, noAspect, {nan, nan}, 0.5, {250, 125, 500, 250}},
        {"wide aspect on a laptop screen", laptop, wide, {0.5, 0.5}, 1, {0, 45, 1440, 810}},
        {"vertical aspect on a laptop screen", laptop, 0.5625, {0.5, 0.5}, 1, {466.875, 0, 506.25, 900}},
        {"second screen", monitor, noAspect, {0.25, 0.75}, 0.5, {1440, 540, 960, 540}},
        {"zero aspect means none", b, 0.0, {0.5, 0.5}, 1, b},
        {"empty bounds", QRectF(10, 10, 0, 100), noAspect, {0.5, 0.5}, 1, {}},
        {"NaN bounds", QRectF(0, 0, nan, 100), noAspect, {0.5, 0.5}, 1, {}},
        {"reversed bounds", QRectF(1000, 500, -1000, -500), noAspect, {1, 1}, 0.5, {500, 250, 500, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CaptureGeometry::framingRect(c.bounds, c.aspect, c.focus, c.scale), c.want));
    }
    EXPECT_EQ(CaptureGeometry::framingRect(b, noAspect), b) << "default focus and scale";
}

TEST(CaptureGeometryTest, FittedRect)
{
    struct Case {
        const char* name;
        QSizeF aspect;
        QRectF rect;
        QRectF want;
    };
    const QRectF square(0, 0, 1000, 1000);
    const Case cases[] = {
        {"wide image in a square view", {1920, 1080}, square, {0, 218.75, 1000, 562.5}},
        {"tall image in a wide view", {1, 2}, {10, 20, 400, 300}, {135, 20, 150, 300}},
        {"same shape", {4, 3}, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"zero aspect returns the rect", {0, 0}, {10, 20, 400, 300}, {10, 20, 400, 300}},
        {"zero height returns the rect", {16, 0}, {10, 20, 400, 300}, {10, 20, 400, 300}},
        {"negative aspect returns the rect", {-16, 9}, {10, 20, 400, 300}, {10, 20, 400, 300}},
        {"NaN aspect returns the rect", {nan, 9}, {10, 20, 400, 300}, {10, 20, 400, 300}},
        {"infinite aspect returns the rect", {inf, 9}, {10, 20, 400, 300}, {10, 20, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CaptureGeometry::fittedRect(c.aspect, c.rect), c.want));
    }
}

TEST(CaptureGeometryTest, NormalizedRect)
{
    struct Case {
        const char* name;
        QRectF rect;
        QRectF bounds;
        QRectF want;
    };
    const Case cases[] = {
        {"middle quarter", {480, 270, 960, 540}, {0, 0, 1920, 1080}, {0.25, 0.25, 0.5, 0.5}},
        {"top strip has a top-left origin", {0, 0, 1920, 108}, {0, 0, 1920, 1080}, {0, 0, 1, 0.1}},
        {"second screen", {2240, 270, 960, 540}, monitor, {0.4166666666666667, 0.25, 0.5, 0.5}},
        {"empty bounds", {10, 10, 10, 10}, {0, 0, 0, 1080}, {}},
        {"NaN bounds", {10, 10, 10, 10}, {0, 0, 1920, nan}, {}},
        {"reversed rect", {1440, 810, -960, -540}, {0, 0, 1920, 1080}, {0.25, 0.25, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CaptureGeometry::normalizedRect(c.rect, c.bounds), c.want));
    }
}

// Global coordinates are X11's: top-left origin, y downward, screens side by side or stacked.
TEST(CaptureGeometryTest, DisplayRect)
{
    struct Case {
        const char* name;
        QRectF rect;
        QRectF display;
        QRectF want;
    };
    const QRectF below(0, 900, 1920, 1080);
    const Case cases[] = {
        // A frame 100 points below the top of the main display keeps that distance.
        {"near the top of the main display", {100, 100, 200, 100}, laptop, {100, 100, 200, 100}},
        {"near its bottom", {100, 750, 200, 100}, laptop, {100, 750, 200, 100}},
        {"crossing onto the screen to the right", {1340, 50, 300, 200}, monitor, {0, 50, 200, 200}},
        {"crossing onto the screen below", {100, 850, 100, 100}, below, {100, 0, 100, 50}},
        {"cut to the display", {-50, -50, 2000, 2000}, laptop, {0, 0, 1440, 900}},
        {"on another display", {100, 100, 200, 100}, monitor, {}},
        {"NaN rect", {nan, 100, 200, 100}, laptop, {}},
        {"reversed rect", {1640, 250, -300, -200}, monitor, {0, 50, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CaptureGeometry::displayRect(c.rect, c.display), c.want));
    }
}

TEST(CaptureGeometryTest, DragRect)
{
    struct Case {
        const char* name;
        QPointF anchor;
        QPointF pointer;
        std::optional<double> aspect;
        QRectF want;
    };
    const Case cases[] = {
        {"down and right", {100, 100}, {300, 250}, noAspect, {100, 100, 200, 150}},
        {"up and left", {300, 250}, {100, 100}, noAspect, {100, 100, 200, 150}},
        {"pointer outside stops at the edge", {100, 100}, {-50, 700}, noAspect, {0, 100, 100, 500}},
        {"wide drag, square aspect", {100, 100}, {500, 200}, 1.0, {100, 100, 100, 100}},
        {"tall drag, square aspect", {100, 100}, {200, 500}, 1.0, {100, 100, 100, 100}},
        {"up and left with an aspect", {500, 400}, {100, 300}, 2.0, {300, 300, 200, 100}},
        {"level with the anchor has no size", {100, 100}, {300, 100}, wide, {100, 100, 0, 0}},
        {"level and within 0.001 x aspect", {100, 100}, {100.001, 100}, 2.0, {100, 100, 0.001, 0.0005}},
        {"zero aspect means none", {100, 100}, {300, 250}, 0.0, {100, 100, 200, 150}},
        {"negative aspect means none", {100, 100}, {300, 250}, -2.0, {100, 100, 200, 150}},
        {"NaN aspect means none", {100, 100}, {300, 250}, nan, {100, 100, 200, 150}},
        {"NaN pointer stays level", {100, 100}, {nan, 250}, noAspect, {100, 100, 0, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CaptureGeometry::dragRect(c.anchor, c.pointer, c.aspect, canvas), c.want, 1e-9));
    }
}

// Random rectangles inside random bounds: every result stays where it has to.
class CaptureGeometryRandom : public testing::Test {
protected:
    std::mt19937 gen{2024};

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
    QRectF bounds() { return {uniform(-2000, 2000), uniform(-2000, 2000), uniform(40, 3000), uniform(40, 3000)}; }
    QRectF rectIn(const QRectF& b, double minSide = 0)
    {
        const double w = uniform(std::min(minSide, b.width()), b.width());
        const double h = uniform(std::min(minSide, b.height()), b.height());
        return {b.left() + uniform(0, b.width() - w), b.top() + uniform(0, b.height() - h), w, h};
    }
    QPointF pointIn(const QRectF& b) { return {uniform(b.left(), b.right()), uniform(b.top(), b.bottom())}; }
    std::optional<double> aspect()
    {
        const double choice = uniform(0, 1);
        return choice < 0.3 ? noAspect : std::optional<double>(uniform(0.2, 5));
    }
};

TEST_F(CaptureGeometryRandom, MovedRectStaysInside)
{
    for (int i = 0; i < 2000; ++i) {
        const QRectF b = bounds();
        const QRectF r = rectIn(b);
        const QRectF got = CaptureGeometry::movedRect(r, {uniform(-5000, 5000), uniform(-5000, 5000)}, b);
        ASSERT_TRUE(inside(got, b, 1e-6));
        ASSERT_EQ(got.size(), r.size());
    }
}

TEST_F(CaptureGeometryRandom, ResizedRectKeepsTheOppositeCornerAndItsLimits)
{
    for (int i = 0; i < 4000; ++i) {
        const QRectF b = bounds();
        const QRectF r = rectIn(b);
        const int corner = i % 4;
        const auto a = aspect();
        const QRectF got = CaptureGeometry::resizedRect(r, corner, {uniform(-3000, 3000), uniform(-3000, 3000)}, a, b);
        SCOPED_TRACE(testing::Message() << "corner " << corner << " rect " << qPrintable(describe(r)));
        ASSERT_TRUE(inside(got, b, 1e-6));

        const bool right = corner & 1, far = corner >= 2;
        const QPointF anchor(right ? r.left() : r.right(), far ? r.top() : r.bottom());
        const QPointF kept(right ? got.left() : got.right(), far ? got.top() : got.bottom());
        ASSERT_NEAR(kept.x(), anchor.x(), 1e-6);
        ASSERT_NEAR(kept.y(), anchor.y(), 1e-6);

        const double widthRoom = right ? b.right() - anchor.x() : anchor.x() - b.left();
        const double heightRoom = far ? b.bottom() - anchor.y() : anchor.y() - b.top();
        if (a) {
            ASSERT_NEAR(got.width() / got.height(), *a, 1e-9 * *a);
            const double minimumWidth = std::max(32 * *a, 32.0);
            if (std::min(heightRoom * *a, widthRoom) >= minimumWidth) {
                ASSERT_GE(got.width(), minimumWidth - 1e-9);
            }
        } else {
            ASSERT_GE(got.width(), std::min(32.0, widthRoom) - 1e-9);
            ASSERT_GE(got.height(), std::min(32.0, heightRoom) - 1e-9);
        }
    }
}

TEST_F(CaptureGeometryRandom, FramingRectStaysInsideWithItsAspect)
{
    for (int i = 0; i < 2000; ++i) {
        const QRectF b = bounds();
        const auto a = aspect();
        const double scale = uniform(-0.5, 1.5);
        const QRectF got = CaptureGeometry::framingRect(b, a, {uniform(-0.5, 1.5), uniform(-0.5, 1.5)}, scale);
        ASSERT_TRUE(inside(got, b, 1e-6));
        if (a) {
            ASSERT_NEAR(got.width() / got.height(), *a, 1e-9 * *a);
        }
        const double s = std::clamp(scale, 0.1, 1.0);
        const double baseWidth = a ? std::min(b.width(), b.height() * *a) : b.width();
        ASSERT_NEAR(got.width(), s * baseWidth, 1e-6);
    }
}

TEST_F(CaptureGeometryRandom, DragRectStaysInsideAndKeepsItsAspect)
{
    for (int i = 0; i < 2000; ++i) {
        const QRectF b = bounds();
        const QPointF anchor = pointIn(b);
        const QPointF pointer(uniform(b.left() - 500, b.right() + 500), uniform(b.top() - 500, b.bottom() + 500));
        const auto a = aspect();
        const QRectF got = CaptureGeometry::dragRect(anchor, pointer, a, b);
        // Only a band level with the anchor may grow up to 0.001 past it.
        ASSERT_TRUE(inside(got, b, 1e-3));
        // The anchor is a corner of the band.
        ASSERT_TRUE(anchor.x() == got.left() || std::abs(anchor.x() - got.right()) < 1e-9);
        ASSERT_TRUE(anchor.y() == got.top() || std::abs(anchor.y() - got.bottom()) < 1e-9);
        if (a && got.height() > 0.001) {
            ASSERT_NEAR(got.width() / got.height(), *a, 1e-9 * *a);
        }
    }
}

TEST_F(CaptureGeometryRandom, PipRectStaysOnTheCanvas)
{
    for (int i = 0; i < 2000; ++i) {
        const QSizeF c(uniform(1, 4000), uniform(1, 4000));
        const QRectF got = CaptureGeometry::pipRect(i % 4, c, uniform(-1, 2));
        ASSERT_TRUE(inside(got, QRectF(QPointF(), c), 1e-6));
        ASSERT_NEAR(got.height(), 0.75 * got.width(), 1e-9);
        ASSERT_GE(got.width(), 0);
    }
}

TEST_F(CaptureGeometryRandom, FittedAndNormalizedRectsStayInside)
{
    for (int i = 0; i < 2000; ++i) {
        const QRectF b = bounds();
        const QRectF r = rectIn(b);
        const QSizeF aspect(uniform(1, 100), uniform(1, 100));
        const QRectF fitted = CaptureGeometry::fittedRect(aspect, b);
        ASSERT_TRUE(inside(fitted, b, 1e-6));
        ASSERT_NEAR(fitted.width() / fitted.height(), aspect.width() / aspect.height(),
                    1e-9 * aspect.width() / aspect.height());
        ASSERT_TRUE(std::abs(fitted.width() - b.width()) < 1e-6 || std::abs(fitted.height() - b.height()) < 1e-6);

        const QRectF n = CaptureGeometry::normalizedRect(r, b);
        ASSERT_TRUE(inside(n, QRectF(0, 0, 1, 1), 1e-9));
        const QRectF back(b.left() + n.x() * b.width(), b.top() + n.y() * b.height(), n.width() * b.width(),
                          n.height() * b.height());
        ASSERT_TRUE(near(back, r, 1e-6));
    }
}

TEST_F(CaptureGeometryRandom, CenteredRegionAndDisplayRectStayOnTheirScreen)
{
    for (int i = 0; i < 2000; ++i) {
        const QRectF screen = bounds();
        const QSizeF pixels(uniform(0, 6000), uniform(0, 6000));
        const double scale = uniform(0.5, 3);
        const auto region = CaptureGeometry::centeredRegion(pixels, scale, rectIn(bounds()), screen);
        const bool fits = pixels.width() >= 16 && pixels.height() >= 16 && pixels.width() / scale <= screen.width()
                          && pixels.height() / scale <= screen.height();
        ASSERT_EQ(region.has_value(), fits);
        if (region) {
            ASSERT_TRUE(inside(*region, screen, 1e-6));
        }

        const QRectF display = bounds();
        const QRectF got = CaptureGeometry::displayRect(rectIn(bounds()), display);
        ASSERT_TRUE(inside(got, QRectF(QPointF(), display.size()), 1e-6));
    }
}

} // namespace
