#include "model/crop_geometry.h"
#include "rect_assertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using CropGeometry::Drag;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A crop box in view points, large enough that its handles are far apart.
const QRectF box(100, 100, 200, 120);

TEST(CropGeometryTest, HandlesRunClockwiseFromTopLeft)
{
    const QList<QPointF> want = {{100, 100}, {200, 100}, {300, 100}, {300, 160},
                                 {300, 220}, {200, 220}, {100, 220}, {100, 160}};
    EXPECT_EQ(CropGeometry::handlePoints(box), want);
    // A rectangle given with negative extents is read in its standard form.
    EXPECT_EQ(CropGeometry::handlePoints(QRectF(300, 220, -200, -120)), want);
}

TEST(CropGeometryTest, PressDecidesTheDrag)
{
    struct Case {
        const char* name;
        QPointF point;
        Drag want;
    };
    const Case cases[] = {
        {"on the top-left handle", {100, 100}, Drag::topLeft},
        {"on the top handle", {200, 100}, Drag::top},
        {"on the top-right handle", {300, 100}, Drag::topRight},
        {"on the right handle", {300, 160}, Drag::right},
        {"on the bottom-right handle", {300, 220}, Drag::bottomRight},
        {"on the bottom handle", {200, 220}, Drag::bottom},
        {"on the bottom-left handle", {100, 220}, Drag::bottomLeft},
        {"on the left handle", {100, 160}, Drag::left},
        // 8 from the corner handle and 2 from the left edge: the corner wins.
        {"corner beats edge", {102, 100 + std::sqrt(60.0)}, Drag::topLeft},
        {"handle reach outside the box", {93, 93}, Drag::topLeft},
        {"just past handle reach", {92, 93}, Drag::draw},
        {"8 from an edge inside", {108, 140}, Drag::move},
        {"outside, away from everything", {50, 50}, Drag::draw},
        {"exactly 7 above the top edge", {150, 93}, Drag::top},
        {"7.5 above the top edge", {150, 92.5}, Drag::draw},
        {"just inside the bottom edge", {250, 215}, Drag::bottom},
        {"just outside the left edge", {95, 190}, Drag::left},
        {"on the right edge between handles", {300, 130}, Drag::right},
        {"inside, near nothing", {250, 130}, Drag::move},
        {"level with the box, far right", {330, 160}, Drag::draw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CropGeometry::dragKind(c.point, box), c.want);
        EXPECT_EQ(CropGeometry::dragKind(c.point, QRectF(300, 220, -200, -120)), c.want);
    }
}

TEST(CropGeometryTest, ImageToViewMapping)
{
    struct Case {
        const char* name;
        QRectF shown;
        CropGeometry::ImageMapping want;
    };
    const QRectF view(28, 36, 400, 200);
    const Case cases[] = {
        {"middle half", {0.25, 0, 0.5, 1}, {-172, 36, 800, 200}},
        {"full image", CropGeometry::fullImage, {28, 36, 400, 200}},
        // Without area the shown part falls back to the whole image: no infinite scale.
        {"zero-width crop", {0.4, 0.2, 0, 0.5}, {28, 36, 400, 200}},
        {"empty crop", {}, {28, 36, 400, 200}},
        {"NaN crop", {nan, 0, nan, 1}, {28, 36, 400, 200}},
        {"reversed crop", {0.75, 1, -0.5, -1}, {-172, 36, 800, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CropGeometry::imageRect(c.shown, view), c.want);
    }
}

TEST(CropGeometryTest, MappingPutsTheShownCornersOnTheViewCorners)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0), coord(-500.0, 500.0), extent(1.0, 900.0);
    for (int i = 0; i < 500; ++i) {
        const double x = unit(gen) * 0.9, y = unit(gen) * 0.9;
        const QRectF shown(x, y, 0.01 + unit(gen) * (0.99 - x), 0.01 + unit(gen) * (0.99 - y));
        const QRectF view(coord(gen), coord(gen), extent(gen), extent(gen));
        const auto m = CropGeometry::imageRect(shown, view);
        const auto map = [&](QPointF p) { return QPointF(m.offsetX + m.scaleX * p.x(), m.offsetY + m.scaleY * p.y()); };
        const QRectF mapped(map(shown.topLeft()), map(shown.bottomRight()));
        ASSERT_TRUE(near(mapped, view, 1e-6)) << "shown " << qPrintable(describe(shown));
    }
}

TEST(CropGeometryTest, ApplyingADrag)
{
    struct Case {
        const char* name;
        Drag drag;
        QRectF from;
        QPointF start;
        QPointF to;
        QRectF want;
    };
    const QRectF r(0.2, 0.2, 0.5, 0.5);
    const Case cases[] = {
        {"left by -2 stops at the image edge", Drag::left, {0.1, 0.2, 0.5, 0.5}, {0.1, 0.5}, {-1.9, 0.5}, {0, 0.2, 0.6, 0.5}},
        {"left by +5 stops at the minimum width",
         Drag::left,
         {0.1, 0.2, 0.5, 0.5},
         {0.1, 0.5},
         {5.1, 0.5},
         {0.589, 0.2, 0.011, 0.5}},
        {"bottom-right past the image corner", Drag::bottomRight, r, {0.7, 0.7}, {1.5, 1.3}, {0.2, 0.2, 0.8, 0.8}},
        {"move stays inside the image", Drag::move, r, {0.3, 0.5}, {0.9, 0.1}, {0.5, 0, 0.5, 0.5}},
        {"move within the image", Drag::move, r, {0.4, 0.4}, {0.5, 0.3}, {0.3, 0.1, 0.5, 0.5}},
        {"draw clamps the pointer", Drag::draw, r, {0.8, 0.8}, {-0.3, 1.4}, {0, 0.8, 0.8, 0.2}},
        {"draw leaves the press point as it is", Drag::draw, r, {1.2, 0.5}, {0.5, 0.5}, {0.5, 0.5, 0.7, 0}},
        {"NaN pointer counts as 0", Drag::draw, r, {0.5, 0.5}, {nan, 0.7}, {0, 0.5, 0.5, 0.2}},
        {"NaN press point changes nothing", Drag::move, r, {nan, 0.5}, {0.6, 0.6}, r},
        // Each resize moves only the sides it names.
        {"top-left", Drag::topLeft, r, {0.2, 0.2}, {0.1, 0.3}, {0.1, 0.3, 0.6, 0.4}},
        {"top", Drag::top, r, {0.45, 0.2}, {0.35, 0.3}, {0.2, 0.3, 0.5, 0.4}},
        {"top-right", Drag::topRight, r, {0.7, 0.2}, {0.6, 0.1}, {0.2, 0.1, 0.4, 0.6}},
        {"right", Drag::right, r, {0.7, 0.45}, {0.8, 0.55}, {0.2, 0.2, 0.6, 0.5}},
        {"bottom-right", Drag::bottomRight, r, {0.7, 0.7}, {0.6, 0.8}, {0.2, 0.2, 0.4, 0.6}},
        {"bottom", Drag::bottom, r, {0.45, 0.7}, {0.55, 0.6}, {0.2, 0.2, 0.5, 0.4}},
        {"bottom-left", Drag::bottomLeft, r, {0.2, 0.7}, {0.3, 0.9}, {0.3, 0.2, 0.4, 0.7}},
        {"left", Drag::left, r, {0.2, 0.45}, {0.05, 0.1}, {0.05, 0.2, 0.65, 0.5}},
        {"top past the bottom keeps the minimum", Drag::top, r, {0.45, 0.2}, {0.45, 1}, {0.2, 0.689, 0.5, 0.011}},
        {"right past the left keeps the minimum", Drag::right, r, {0.7, 0.45}, {0, 0.45}, {0.2, 0.2, 0.011, 0.5}},
        {"bottom past the top keeps the minimum", Drag::bottom, r, {0.45, 0.7}, {0.45, 0}, {0.2, 0.2, 0.5, 0.011}},
        {"reversed crop is read in standard form",
         Drag::right,
         {0.7, 0.7, -0.5, -0.5},
         {0.7, 0.45},
         {0.8, 0.55},
         {0.2, 0.2, 0.6, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CropGeometry::apply(c.drag, c.from, c.start, c.to), c.want));
    }
}

// Every drag from a valid crop keeps the crop inside the image; resizes keep the minimum
// extent and the sides they do not name, moves keep the size.
TEST(CropGeometryTest, DragsOnRandomCropsStayInsideTheImage)
{
    constexpr double eps = 1e-12;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0), pointer(-0.5, 1.5);
    for (int i = 0; i < 4000; ++i) {
        const double w = CropGeometry::minimumExtent + unit(gen) * (1 - CropGeometry::minimumExtent);
        const double h = CropGeometry::minimumExtent + unit(gen) * (1 - CropGeometry::minimumExtent);
        const QRectF from(unit(gen) * (1 - w), unit(gen) * (1 - h), w, h);
        const QPointF start(unit(gen), unit(gen));
        const QPointF to(pointer(gen), pointer(gen));
        const auto drag = Drag(i % 10);
        const QRectF got = CropGeometry::apply(drag, from, start, to);
        SCOPED_TRACE(testing::Message() << "drag " << int(drag) << " from " << qPrintable(describe(from)));
        ASSERT_GE(got.left(), -eps);
        ASSERT_GE(got.top(), -eps);
        ASSERT_LE(got.right(), 1 + eps);
        ASSERT_LE(got.bottom(), 1 + eps);
        if (drag == Drag::draw)
            continue;
        if (drag == Drag::move) {
            ASSERT_NEAR(got.width(), from.width(), 1e-12);
            ASSERT_NEAR(got.height(), from.height(), 1e-12);
            continue;
        }
        ASSERT_GE(got.width(), CropGeometry::minimumExtent - eps);
        ASSERT_GE(got.height(), CropGeometry::minimumExtent - eps);
        const bool left = drag == Drag::topLeft || drag == Drag::left || drag == Drag::bottomLeft;
        const bool right = drag == Drag::topRight || drag == Drag::right || drag == Drag::bottomRight;
        const bool top = drag == Drag::topLeft || drag == Drag::top || drag == Drag::topRight;
        const bool bottom = drag == Drag::bottomLeft || drag == Drag::bottom || drag == Drag::bottomRight;
        if (!left) {
            ASSERT_NEAR(got.left(), from.left(), 1e-12);
        }
        if (!right) {
            ASSERT_NEAR(got.right(), from.right(), 1e-12);
        }
        if (!top) {
            ASSERT_NEAR(got.top(), from.top(), 1e-12);
        }
        if (!bottom) {
            ASSERT_NEAR(got.bottom(), from.bottom(), 1e-12);
        }
    }
}

} // namespace
