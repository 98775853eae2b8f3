#include "video/layer_transform.h"

#include "model/video_framing.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const QSizeF hd(1920, 1080);
const QRectF portrait(0, 0, 1080, 1920);

VideoFraming framing(bool fill, double zoom = 1, double x = 0, double y = 0)
{
    return VideoFraming{fill, zoom, x, y};
}

LayerTransform place(const VideoFraming& f, QRectF target = portrait, QSizeF size = hd, bool mirror = false,
                     QTransform preferred = {})
{
    const auto placed = VideoComposer::layerTransform(preferred, mirror, f, size, target);
    EXPECT_TRUE(placed.has_value());
    return placed.value_or(LayerTransform{});
}

void expectTransform(const QTransform& t, double a, double b, double c, double d, double tx, double ty)
{
    EXPECT_NEAR(t.m11(), a, 1e-9);
    EXPECT_NEAR(t.m12(), b, 1e-9);
    EXPECT_NEAR(t.m21(), c, 1e-9);
    EXPECT_NEAR(t.m22(), d, 1e-9);
    EXPECT_NEAR(t.dx(), tx, 1e-6);
    EXPECT_NEAR(t.dy(), ty, 1e-6);
}

TEST(LayerTransform, FitAndFillMatchTheWorkedExamples)
{
    const LayerTransform fit = place(framing(false));
    expectTransform(fit.transform, 0.5625, 0, 0, 0.5625, 0, 656.25);
    EXPECT_EQ(fit.crop, QRectF(0, 0, 1920, 1080));

    const LayerTransform fill = place(framing(true));
    EXPECT_EQ(fill.crop, QRectF(656, 0, 608, 1080));
    expectTransform(fill.transform, 1080.0 / 608, 0, 0, 1920.0 / 1080, -1165.2631578947368, 0);
    EXPECT_NEAR(fill.transform.map(QPointF(656, 0)).x(), 0, 1e-9);
    EXPECT_NEAR(fill.transform.map(QPointF(1264, 0)).x(), 1080, 1e-9);
}

TEST(LayerTransform, OffsetsPickTheEdgeOfAnOverflowingPicture)
{
    struct Case {
        double x;
        double cropX;
    };
    for (const Case c : {Case{1, 1312}, Case{-1, 0}, Case{nan, 656}, Case{7, 1312}, Case{-7, 0}}) {
        const LayerTransform placed = place(framing(true, 1, c.x));
        EXPECT_EQ(placed.crop, QRectF(c.cropX, 0, 608, 1080)) << c.x;
        // The crop always fills the whole rectangle.
        EXPECT_EQ(placed.transform.mapRect(placed.crop), portrait) << c.x;
    }
    // Without overflow an offset moves nothing.
    EXPECT_EQ(place(framing(false, 1, 1, -1)), place(framing(false)));
}

TEST(LayerTransform, ZoomIsHeldToOneToFour)
{
    const QRectF target(0, 0, 1920, 1080);
    EXPECT_EQ(place(framing(false, 0.5), target), place(framing(false, 1), target));
    EXPECT_EQ(place(framing(false, nan), target), place(framing(false, 1), target));
    EXPECT_EQ(place(framing(false, 9), target), place(framing(false, 4), target));
    // Zoom 2 about the centre shows the middle half of the picture, filling the rectangle.
    const LayerTransform two = place(framing(false, 2), target);
    EXPECT_EQ(two.crop, QRectF(480, 270, 960, 540));
    EXPECT_EQ(two.transform.mapRect(two.crop), target);
    // Zoom 4 with offsets shows a corner.
    const LayerTransform corner = place(framing(false, 4, 1, 1), target);
    EXPECT_EQ(corner.crop, QRectF(1440, 810, 480, 270));
}

TEST(LayerTransform, MirrorFlipsInsideTheSamePlace)
{
    const QRectF target(100, 50, 640, 360);
    const LayerTransform plain = place(framing(false), target);
    const LayerTransform mirrored = place(framing(false), target, hd, true);
    EXPECT_EQ(mirrored.crop, plain.crop);
    EXPECT_EQ(mirrored.transform.mapRect(mirrored.crop), target);
    // The track's left edge lands on the right edge of the place.
    EXPECT_NEAR(mirrored.transform.map(QPointF(0, 0)).x(), 740, 1e-9);
    EXPECT_NEAR(mirrored.transform.map(QPointF(1920, 0)).x(), 100, 1e-9);
    EXPECT_NEAR(plain.transform.map(QPointF(0, 0)).x(), 100, 1e-9);
}

TEST(LayerTransform, CropsHaveEvenEdgesUnlessThePictureEndsThere)
{
    // An odd-sized track: the crop reaches its own edge at an odd coordinate.
    for (const double zoom : {1.0, 1.3, 1.7, 2.9, 3.3}) {
        for (const double x : {-1.0, -0.37, 0.0, 0.61, 1.0}) {
            const LayerTransform placed = place(framing(true, zoom, x, -x), QRectF(10, 20, 333, 517), QSizeF(1279, 719));
            const QRectF c = placed.crop;
            for (const double edge : {c.left(), c.top()})
                EXPECT_EQ(std::fmod(edge, 2.0), 0) << zoom << " " << x;
            EXPECT_TRUE(std::fmod(c.right(), 2.0) == 0 || c.right() == 1279) << zoom << " " << x;
            EXPECT_TRUE(std::fmod(c.bottom(), 2.0) == 0 || c.bottom() == 719) << zoom << " " << x;
            const QRectF shown = placed.transform.mapRect(c);
            EXPECT_NEAR(shown.left(), 10, 1e-6);
            EXPECT_NEAR(shown.top(), 20, 1e-6);
            EXPECT_NEAR(shown.width(), 333, 1e-6);
            EXPECT_NEAR(shown.height(), 517, 1e-6);
        }
    }
}

TEST(LayerTransform, AQuarterTurnUsesTheTurnedProportions)
{
    // A 1920 × 1080 track turned a quarter clockwise shows as 1080 × 1920: it fits a
    // portrait rectangle exactly, crop and all.
    const QTransform clockwise(0, 1, -1, 0, 1080, 0);
    const LayerTransform turned = place(framing(false), portrait, hd, false, clockwise);
    EXPECT_EQ(turned.crop, QRectF(0, 0, 1920, 1080));
    expectTransform(turned.transform, 0, 1, -1, 0, 1080, 0);
    // Filled into a landscape rectangle it overflows vertically instead of horizontally.
    const LayerTransform filled = place(framing(true), QRectF(0, 0, 1920, 1080), hd, false, clockwise);
    EXPECT_EQ(filled.crop, QRectF(0, 0, 1920, 1080).intersected(filled.crop));
    EXPECT_EQ(filled.crop.height(), 1080);
    EXPECT_LT(filled.crop.width(), 1920);
    EXPECT_EQ(filled.transform.mapRect(filled.crop), QRectF(0, 0, 1920, 1080));
}

TEST(LayerTransform, NothingToPlaceSkipsTheLayer)
{
    const auto skip = [](QSizeF size, QRectF target, QTransform preferred = {}) {
        return !VideoComposer::layerTransform(preferred, false, VideoFraming(), size, target).has_value();
    };
    EXPECT_TRUE(skip(QSizeF(0, 1080), portrait));
    EXPECT_TRUE(skip(QSizeF(1920, 0), portrait));
    EXPECT_TRUE(skip(QSizeF(nan, 1080), portrait));
    EXPECT_TRUE(skip(hd, QRectF()));
    EXPECT_TRUE(skip(hd, QRectF(0, 0, 100, 0)));
    EXPECT_TRUE(skip(hd, QRectF(0, 0, std::numeric_limits<double>::infinity(), 10)));
    EXPECT_TRUE(skip(hd, portrait, QTransform(0, 0, 0, 0, 0, 0)));
    EXPECT_TRUE(skip(hd, portrait, QTransform(nan, 0, 0, 1, 0, 0)));
    EXPECT_FALSE(skip(hd, portrait));
}

} // namespace
