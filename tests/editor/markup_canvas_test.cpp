// The canvas's geometry, gestures, crop mode and drawing, driven through its plain methods and
// through real mouse and key events.
#include "editor/canvas_geometry.h"
#include "editor/markup_canvas.h"
#include "model/crop_geometry.h"
#include "rendering/markup_renderer.h"
#include "scenes.h"
#include "support/golden_image.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using Scenes::mark;
using Drag = CropGeometry::Drag;

namespace {

// A 200 x 100 picture in a 456 x 272 canvas lies at (28, 36), 400 x 200: 2 view points a pixel.
constexpr QRectF shownAt{28, 36, 400, 200};

QPointF at(double x, double y)
{
    return {shownAt.x() + x * shownAt.width(), shownAt.y() + y * shownAt.height()};
}

void expectPoint(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << "y";
}

void expectRect(const QRectF& actual, const QRectF& expected, double within = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), within);
    EXPECT_NEAR(actual.y(), expected.y(), within);
    EXPECT_NEAR(actual.width(), expected.width(), within);
    EXPECT_NEAR(actual.height(), expected.height(), within);
}

Markup rotatedBy(Markup m, double degrees)
{
    m.rotation = degrees;
    return m;
}

Markup textMark(QPointF at, double fontSize = 0.05)
{
    Markup m(MarkupTool::text, {at, QPointF(at.x() + 0.3, at.y())}, QStringLiteral("Label"), QStringLiteral("E5322D"));
    m.fontSize = fontSize;
    return m;
}

class MarkupCanvasTest : public testing::Test {
protected:
    void SetUp() override
    {
        GoldenImage::pinFonts();
        in.image = Scenes::backdrop(200, 100);
        canvas.resize(456, 272);
        on.onSelect = [this](const std::optional<QUuid>& id) { selections.append(id); };
        on.onMark = [this](const Markup& m) { made.append(m); };
        on.onChange = [this](const Markup& m) { changes.append(m); };
        on.onDelete = [this] { ++deletes; };
        on.onCrop = [this](const QRectF& r) { crops.append(r); };
        on.onApplyCrop = [this] { ++applies; };
        on.onCancelCrop = [this] { ++cancels; };
        apply();
    }

    void apply() { canvas.setInputs(in, on); }

    // A press, drags through `path` and the release at its last point.
    void gesture(QPointF from, QList<QPointF> path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        canvas.press(from, modifiers);
        for (QPointF p : path)
            canvas.drag(p);
        canvas.release(path.isEmpty() ? from : path.last());
    }

    // Selection mode with `marks`, the one at `selected` chosen.
    void selecting(QList<Markup> marks, qsizetype selected)
    {
        in.marks = marks;
        in.selecting = true;
        in.selectedID = marks[selected].id;
        apply();
    }

    // The canvas painted over `background`.
    QImage painted(QColor background = Qt::transparent)
    {
        QImage picture(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(background);
        QPainter painter(&picture);
        canvas.paint(painter);
        return picture;
    }

    MarkupCanvas canvas;
    MarkupCanvas::Inputs in;
    MarkupCanvas::Callbacks on;
    QList<std::optional<QUuid>> selections;
    QList<Markup> made;
    QList<Markup> changes;
    QList<QRectF> crops;
    int deletes = 0, applies = 0, cancels = 0;
};

// --- Geometry ---

TEST_F(MarkupCanvasTest, PlacesThePictureAndMapsPoints)
{
    expectRect(canvas.fittedRect(), shownAt);
    expectRect(canvas.imageRect(), shownAt);
    expectPoint(canvas.normalizedPoint(at(0.25, 0.75)), {0.25, 0.75});
    // Outside the picture a point is clamped: left and above to 0, right and below to 1.
    expectPoint(canvas.normalizedPoint({5, 5}), {0, 0});
    expectPoint(canvas.normalizedPoint({450, 270}), {1, 1});
    expectRect(canvas.viewRect({0.5, 0.5, 0.25, 0.5}), {228, 136, 100, 100});

    // A committed crop shows only its part, fitted; the whole image reaches beyond it.
    in.crop = QRectF(0.5, 0, 0.5, 1);
    apply();
    expectRect(canvas.fittedRect(), {128, 36, 200, 200});
    expectRect(canvas.imageRect(), {-72, 36, 400, 200});
    // In crop mode the whole picture is shown again.
    in.cropping = true;
    apply();
    expectRect(canvas.fittedRect(), shownAt);
}

TEST_F(MarkupCanvasTest, DegenerateViewsAndPicturesGiveClampedPoints)
{
    // Too small for the insets: nothing is visible, presses still normalize into 0...1.
    canvas.resize(50, 70);
    EXPECT_FALSE(canvas.fittedRect().width() > 0 && canvas.fittedRect().height() > 0);
    const QPointF p = canvas.normalizedPoint({20, 30});
    EXPECT_TRUE(p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1);
    // A picture without size is stretched over the whole inset area.
    canvas.resize(456, 272);
    in.image = QImage();
    apply();
    expectRect(canvas.fittedRect(), shownAt);
    // On an empty image rectangle a point normalizes to 0 where it is undefined, else 0 or 1.
    expectPoint(CanvasGeometry::normalizedPoint({5, 10}, QRectF(5, 5, 0, 0)), {0, 1});
}

TEST_F(MarkupCanvasTest, HitTestsStopExactlyAtTheirThresholds)
{
    const Markup box = mark(MarkupTool::rectangle, {{0.25, 0.25}, {0.5, 0.75}});
    const QRectF b = MarkupRenderer::bounds(box, shownAt);
    expectRect(b, {128, 86, 100, 100});
    EXPECT_TRUE(CanvasGeometry::onResizeHandle(box, b, {228 + 11.99, 186}));
    EXPECT_FALSE(CanvasGeometry::onResizeHandle(box, b, {228 + 12, 186}));
    EXPECT_FALSE(CanvasGeometry::onResizeHandle(box, b, {128, 86})); // the other corners have none

    const Markup text = textMark({0.3, 0.5});
    const QRectF t = MarkupRenderer::bounds(text, shownAt);
    EXPECT_TRUE(CanvasGeometry::onRotationKnob(text, t, {t.center().x(), t.top() - 20 - 11.99}));
    EXPECT_FALSE(CanvasGeometry::onRotationKnob(text, t, {t.center().x(), t.top() - 20 - 12}));
    EXPECT_FALSE(CanvasGeometry::onRotationKnob(box, b, {b.center().x(), b.top() - 20}));

    // Markups are hit within 6 points of their bounds.
    const QList<Markup> marks{box};
    EXPECT_TRUE(CanvasGeometry::markupUnder(marks, shownAt, {228 + 6, 136}));
    EXPECT_FALSE(CanvasGeometry::markupUnder(marks, shownAt, {228 + 6.01, 136}));
}

TEST_F(MarkupCanvasTest, LaterMarkupsWinAndTurnedMarkupsAreHitInTheirTurnedRectangle)
{
    const Markup under = mark(MarkupTool::rectangle, {{0.2, 0.2}, {0.6, 0.8}});
    const Markup over = mark(MarkupTool::ellipse, {{0.4, 0.4}, {0.7, 0.9}});
    in.marks = {under, over};
    apply();
    EXPECT_EQ(canvas.markupUnder(at(0.5, 0.5))->id, over.id);
    EXPECT_EQ(canvas.markupUnder(at(0.3, 0.3))->id, under.id);
    EXPECT_FALSE(canvas.markupUnder(at(0.95, 0.1)));

    // A wide bar (x 128...328, y 126...146) turned upright about its centre (228, 136).
    const Markup bar = rotatedBy(mark(MarkupTool::rectangle, {{0.25, 0.45}, {0.75, 0.55}}), 90);
    in.marks = {bar};
    apply();
    EXPECT_TRUE(canvas.markupUnder({228, 60}));   // in the turned rectangle only
    EXPECT_FALSE(canvas.markupUnder({320, 136})); // in the unrotated bounds only
    // Its resize corner turned with it: (228 + 10, 136 + 100) on screen.
    const QRectF b = MarkupRenderer::bounds(bar, shownAt);
    EXPECT_TRUE(CanvasGeometry::onResizeHandle(bar, b, {218, 236}));
    EXPECT_FALSE(CanvasGeometry::onResizeHandle(bar, b, {328, 146}));
}

TEST_F(MarkupCanvasTest, MagnifierDetailAreaIsHitOutsideTheCircleOnly)
{
    Markup lens = mark(MarkupTool::magnify, {{0.6, 0.2}, {0.8, 0.6}});
    lens.sourceRect = QRectF(0.2, 0.4, 0.1, 0.1);
    const QRectF b = MarkupRenderer::bounds(lens, shownAt);
    const QRectF detail =
        CanvasGeometry::viewRect(MarkupRenderer::magnifierRect(*lens.sourceRect, b.size(), shownAt.size(), 2), shownAt);
    EXPECT_TRUE(CanvasGeometry::onDetailArea(lens, b, shownAt, detail.center()));
    EXPECT_FALSE(CanvasGeometry::onDetailArea(lens, b, shownAt, b.center()));
    lens.sourceRect.reset();
    EXPECT_FALSE(CanvasGeometry::onDetailArea(lens, b, shownAt, detail.center()));
}

// --- Drawing new markups ---

TEST_F(MarkupCanvasTest, NumbersCountOnFromTheMarkersPresent)
{
    auto numbered = [](QString text) {
        Markup m = mark(MarkupTool::number, {{0.1, 0.1}, {0.1, 0.1}});
        m.text = text;
        return m;
    };
    in.marks = {numbered("7"), mark(MarkupTool::arrow, {{0, 0}, {1, 1}}), numbered("x"), numbered("1")};
    in.tool = MarkupTool::number;
    apply();
    gesture(at(0.5, 0.5), {}); // a click is enough for a number
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].text, "4");
    expectPoint(made[0].points[0], {0.5, 0.5});
}

TEST_F(MarkupCanvasTest, NewMarkupsCarryTheCurrentSettings)
{
    in.tool = MarkupTool::blur;
    in.color = QStringLiteral("1F6FEB");
    in.width = 0.01;
    in.fontSize = 0.07;
    in.blur = 12;
    in.style.shadow = true;
    apply();
    gesture(at(0.1, 0.2), {at(0.3, 0.3), at(0.4, 0.6)});
    ASSERT_EQ(made.size(), 1);
    const Markup& m = made[0];
    EXPECT_EQ(m.tool, MarkupTool::blur);
    EXPECT_EQ(m.color, "1F6FEB");
    EXPECT_EQ(m.width, 0.01);
    EXPECT_EQ(m.fontSize, 0.07);
    EXPECT_EQ(m.blurRadius, 12);
    EXPECT_TRUE(m.style && m.style->shadow);
    EXPECT_FALSE(m.rotation);
    ASSERT_EQ(m.points.size(), 2); // the second point follows the pointer, it is not appended
    expectPoint(m.points[1], {0.4, 0.6});
    EXPECT_TRUE(selections.isEmpty()); // the editor selects it, not the canvas
}

TEST_F(MarkupCanvasTest, TextBoxesKeepTheirTopEdgeAndWidth)
{
    in.tool = MarkupTool::text;
    apply();
    struct Case {
        QPointF from, to;
        double left, right, top;
    };
    const Case cases[] = {
        {{0.8, 0.5}, {0.8, 0.5}, 0.8, 1.0, 0.5}, // a click: 0.3 wide, cut at the border
        {{0.5, 0.5}, {0.5, 0.5}, 0.5, 0.8, 0.5},
        {{0.6, 0.7}, {0.2, 0.4}, 0.2, 0.6, 0.4},   // dragged up and left
        {{0.3, 0.2}, {0.305, 0.9}, 0.3, 0.6, 0.2}, // no width: as a click
    };
    for (const Case& c : cases) {
        made.clear();
        gesture(at(c.from.x(), c.from.y()), {at(c.to.x(), c.to.y())});
        ASSERT_EQ(made.size(), 1);
        ASSERT_EQ(made[0].points.size(), 2);
        EXPECT_NEAR(made[0].points[0].x(), c.left, 1e-9);
        EXPECT_NEAR(made[0].points[1].x(), c.right, 1e-9);
        EXPECT_NEAR(made[0].points[0].y(), c.top, 1e-9);
        EXPECT_NEAR(made[0].points[1].y(), c.top, 1e-9);
    }
}

TEST_F(MarkupCanvasTest, AClickWithoutMovementDrawsNothingWithDraggingTools)
{
    for (MarkupTool tool : {MarkupTool::arrow, MarkupTool::rectangle, MarkupTool::pen, MarkupTool::magnify}) {
        in.tool = tool;
        apply();
        gesture(at(0.4, 0.4), {});
        gesture(at(0.4, 0.4), {at(0.4, 0.4)}); // dragged back onto the press point
        EXPECT_TRUE(made.isEmpty()) << int(tool);
        EXPECT_FALSE(canvas.pending());
    }
    // A pen stroke collects every drag point.
    in.tool = MarkupTool::pen;
    apply();
    gesture(at(0.1, 0.1), {at(0.2, 0.2), at(0.3, 0.1), at(0.4, 0.3)});
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].points.size(), 5);
}

TEST_F(MarkupCanvasTest, MagnifiersPlaceTheirCircleBesideTheDetailArea)
{
    in.tool = MarkupTool::magnify;
    apply();
    gesture(at(0.5, 0.5), {at(0.504, 0.6)}); // 0.004 wide: dropped
    EXPECT_TRUE(made.isEmpty());

    // 0.1 x 0.1 near the right edge: no room on the right, so the circle goes left. The
    // picture is twice as wide as high, so the circle is 0.2 wide and 0.4 high.
    gesture(at(0.85, 0.4), {at(0.95, 0.5)});
    ASSERT_EQ(made.size(), 1);
    expectRect(*made[0].sourceRect, {0.85, 0.4, 0.1, 0.1}, 1e-9);
    expectPoint(made[0].points[0], {0.62, 0.25});
    expectPoint(made[0].points[1], {0.82, 0.65});

    // With room on the right it goes right.
    made.clear();
    gesture(at(0.1, 0.4), {at(0.2, 0.5)});
    ASSERT_EQ(made.size(), 1);
    expectPoint(made[0].points[0], {0.23, 0.25});
}

TEST_F(MarkupCanvasTest, MagnifierCirclesHaveALimitedSize)
{
    in.tool = MarkupTool::magnify;
    struct Case {
        QSize image;
        double width, height;
    };
    // Very wide: 0.6 x height / width of the width (0.6 of the height); square: 0.45.
    for (const Case& c : {Case{{400, 100}, 0.15, 0.6}, Case{{100, 100}, 0.45, 0.45}, Case{{100, 200}, 0.45, 0.225}}) {
        in.image = Scenes::backdrop(c.image.width(), c.image.height());
        apply();
        made.clear();
        const QRectF image = canvas.imageRect();
        auto view = [&](double x, double y) {
            return QPointF(image.x() + x * image.width(), image.y() + y * image.height());
        };
        gesture(view(0.1, 0.2), {view(0.5, 0.6)});
        ASSERT_EQ(made.size(), 1);
        const QPointF size = made[0].points[1] - made[0].points[0];
        EXPECT_NEAR(size.x(), c.width, 1e-9) << c.image.width();
        EXPECT_NEAR(size.y(), c.height, 1e-9) << c.image.width();
    }
}

// --- Selecting and editing ---

TEST_F(MarkupCanvasTest, PressesSelectAndAPlainClickChangesNothing)
{
    const Markup a = mark(MarkupTool::rectangle, {{0.25, 0.25}, {0.5, 0.75}});
    const Markup b = mark(MarkupTool::arrow, {{0.7, 0.1}, {0.9, 0.3}});
    selecting({a, b}, 1);
    gesture(at(0.3, 0.5), {});
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0], a.id);
    EXPECT_TRUE(changes.isEmpty());

    // Empty image area clears the selection; so does a press outside the picture.
    gesture(at(0.1, 0.95), {});
    gesture({5, 5}, {});
    ASSERT_EQ(selections.size(), 3);
    EXPECT_FALSE(selections[1]);
    EXPECT_FALSE(selections[2]);
    EXPECT_FALSE(canvas.inputs().selectedID);

    // In drawing mode too, a press outside the picture clears the selection and draws nothing.
    in.selecting = false;
    apply();
    gesture({5, 5}, {{60, 60}});
    EXPECT_EQ(selections.size(), 4);
    EXPECT_TRUE(made.isEmpty());
}

TEST_F(MarkupCanvasTest, MovingStopsAtTheBorderOnOneAxisOnly)
{
    const Markup a = mark(MarkupTool::rectangle, {{0.25, 0.25}, {0.5, 0.75}});
    const Markup b = mark(MarkupTool::ellipse, {{0.6, 0.6}, {0.8, 0.8}});
    selecting({a, b}, 0);
    canvas.press(at(0.4, 0.5));
    canvas.drag(at(0.4 - 0.5, 0.6));
    // While dragged, the edited markup keeps its place in the stacking order.
    ASSERT_EQ(canvas.displayedMarks().size(), 2);
    EXPECT_EQ(canvas.displayedMarks()[0].id, a.id);
    canvas.release(at(0.4 - 0.5, 0.6));
    ASSERT_EQ(changes.size(), 1);
    expectPoint(changes[0].points[0], {0, 0.35});
    expectPoint(changes[0].points[1], {0.25, 0.85});
    EXPECT_EQ(changes[0].id, a.id);
}

TEST_F(MarkupCanvasTest, ResizingScalesAboutTheFirstPointBetweenOneFifthAndFive)
{
    // 20 x 12 points (x 68...88, y 56...68): the resize corner is at (88, 68).
    const Markup small = mark(MarkupTool::rectangle, {{0.1, 0.1}, {0.15, 0.15}});
    selecting({small}, 0);
    struct Case {
        double x;
        QPointF second;
    };
    const Case cases[] = {
        {10, {0.11, 0.11}},   // left past the left edge: 0.2
        {148, {0.3, 0.3}},    // 4 times
        {2000, {0.35, 0.35}}, // at most 5
    };
    for (const Case& c : cases) {
        changes.clear();
        gesture({88, 68}, {{c.x, 300}});
        ASSERT_EQ(changes.size(), 1) << c.x;
        expectPoint(changes[0].points[0], {0.1, 0.1});
        expectPoint(changes[0].points[1], c.second);
    }
}

TEST_F(MarkupCanvasTest, ResizingTextScalesItsFontButNotBelowEightPixels)
{
    const Markup text = textMark({0.2, 0.5}, 0.05);
    selecting({text}, 0);
    const QRectF b = MarkupRenderer::bounds(text, shownAt);
    gesture(b.bottomRight(), {{b.left() + 2 * b.width(), b.bottom()}});
    ASSERT_EQ(changes.size(), 1);
    EXPECT_NEAR(*changes[0].fontSize, 0.1, 1e-9);
    EXPECT_NEAR(changes[0].points[1].x(), std::min(0.2 + b.width() / 400 * 2, 1.0), 1e-9);
    EXPECT_NEAR(changes[0].points[1].y(), 0.5, 1e-9);

    changes.clear();
    gesture(b.bottomRight(), {{b.left() - 50, b.bottom()}}); // 0.2 x 0.05 = 0.01 < 8 / 200
    ASSERT_EQ(changes.size(), 1);
    EXPECT_NEAR(*changes[0].fontSize, 8.0 / 200, 1e-12);
}

TEST_F(MarkupCanvasTest, ResizingMarkupsWithoutTheirPointsChangesNothing)
{
    Markup empty = mark(MarkupTool::rectangle, {});
    Markup lonelyLens = mark(MarkupTool::magnify, {{0.5, 0.5}});
    for (const Markup& m : {empty, lonelyLens}) {
        selecting({m}, 0);
        const QRectF b = MarkupRenderer::bounds(m, shownAt);
        gesture(b.bottomRight(), {{b.right() + 80, b.bottom() + 40}});
        EXPECT_TRUE(changes.isEmpty()) << int(m.tool);
        EXPECT_EQ(canvas.action(), MarkupCanvas::Action::resize);
    }
}

TEST_F(MarkupCanvasTest, TheKnobTurnsTextAndTheDetailAreaMovesAlone)
{
    const Markup text = textMark({0.3, 0.5});
    selecting({text}, 0);
    const QRectF b = MarkupRenderer::bounds(text, shownAt);
    gesture({b.center().x(), b.top() - 20}, {{b.center().x(), b.center().y() + 50}}); // straight down
    ASSERT_EQ(changes.size(), 1);
    EXPECT_DOUBLE_EQ(*changes[0].rotation, -180);
    EXPECT_TRUE(selections.isEmpty()); // a handle press leaves the selection alone
    changes.clear();
    gesture({b.center().x(), b.top() - 20}, {{b.right() + 100, b.center().y()}}); // to the right
    ASSERT_EQ(changes.size(), 1);
    EXPECT_NEAR(*changes[0].rotation, 90, 1e-9);

    Markup lens = mark(MarkupTool::magnify, {{0.6, 0.2}, {0.8, 0.6}});
    lens.sourceRect = QRectF(0.2, 0.4, 0.1, 0.1);
    selecting({lens}, 0);
    const QRectF lb = MarkupRenderer::bounds(lens, shownAt);
    const QPointF detail =
        CanvasGeometry::viewRect(MarkupRenderer::magnifierRect(*lens.sourceRect, lb.size(), shownAt.size(), 2), shownAt)
            .center();
    changes.clear();
    gesture(detail, {detail + QPointF(-400, 40)}); // far left: stops at 0
    ASSERT_EQ(changes.size(), 1);
    expectRect(*changes[0].sourceRect, {0, 0.6, 0.1, 0.1});
    EXPECT_EQ(changes[0].points, lens.points);
}

TEST_F(MarkupCanvasTest, KeysDeleteDeselectOrPassOn)
{
    in.selectedID = QUuid::createUuid();
    apply();
    EXPECT_TRUE(canvas.key(Qt::Key_Backspace));
    EXPECT_TRUE(canvas.key(Qt::Key_Delete));
    EXPECT_EQ(deletes, 2);
    EXPECT_TRUE(canvas.key(Qt::Key_Escape));
    EXPECT_TRUE(canvas.key(Qt::Key_Escape)); // also with nothing selected
    ASSERT_EQ(selections.size(), 2);
    EXPECT_FALSE(selections[0]);
    EXPECT_FALSE(canvas.inputs().selectedID);
    EXPECT_FALSE(canvas.key(Qt::Key_Tab));
    EXPECT_FALSE(canvas.key(Qt::Key_Return));

    // Delete without a selection still asks; the callbacks may be missing altogether.
    in.selectedID.reset();
    canvas.setInputs(in, {});
    EXPECT_TRUE(canvas.key(Qt::Key_Delete));
    EXPECT_EQ(deletes, 2);
}

// --- Crop mode ---

class CropModeTest : public MarkupCanvasTest {
protected:
    void cropping(QRectF draft)
    {
        in.cropping = true;
        in.cropDraft = draft;
        apply();
    }
};

TEST_F(CropModeTest, AClickRevertsToTheCropAtThePress)
{
    cropping({0.25, 0.25, 0.5, 0.5});
    gesture(at(0.1, 0.1), {});
    ASSERT_EQ(crops.size(), 2);
    EXPECT_EQ(crops[0].width(), 0);
    expectRect(crops[1], {0.25, 0.25, 0.5, 0.5});
    EXPECT_FALSE(canvas.cropDrag());
    EXPECT_TRUE(made.isEmpty());
}

TEST_F(CropModeTest, AltDragAlwaysDrawsAndAWholeImageCropIsDrawnAnew)
{
    for (Qt::KeyboardModifiers alt : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::ShiftModifier | Qt::AltModifier}) {
        crops.clear();
        cropping({0.25, 0.25, 0.5, 0.5});
        gesture(at(0.5, 0.5), {at(0.6, 0.7)}, alt);
        ASSERT_FALSE(crops.isEmpty());
        expectRect(crops.last(), {0.5, 0.5, 0.1, 0.2});
    }
    // Without Alt the same press moves the crop.
    cropping({0.25, 0.25, 0.5, 0.5});
    gesture(at(0.5, 0.5), {at(0.6, 0.7)});
    expectRect(crops.last(), {0.35, 0.45, 0.5, 0.5});

    // Covering the whole image, a drag inside draws; one on an edge still resizes.
    cropping(CropGeometry::fullImage);
    gesture(at(0.5, 0.5), {at(0.7, 0.6)});
    expectRect(crops.last(), {0.5, 0.5, 0.2, 0.1});
    cropping(CropGeometry::fullImage);
    gesture(at(0, 0.5), {at(0.3, 0.9)});
    expectRect(crops.last(), {0.3, 0, 0.7, 1});
}

TEST_F(CropModeTest, PressesJustOutsideThePictureReachItsBorder)
{
    cropping(CropGeometry::fullImage);
    canvas.press({shownAt.left() - 9, 136});
    EXPECT_EQ(canvas.cropDrag(), Drag::left);
    canvas.drag(at(0.2, 0.5));
    canvas.release(at(0.2, 0.5));
    ASSERT_EQ(crops.size(), 2); // the drag and the release
    expectRect(crops[1], {0.2, 0, 0.8, 1});

    crops.clear();
    canvas.press({shownAt.left() - 11, 136});
    EXPECT_FALSE(canvas.cropDrag());
    canvas.drag(at(0.2, 0.5));
    canvas.release(at(0.2, 0.5));
    EXPECT_TRUE(crops.isEmpty());
}

TEST_F(CropModeTest, HandlesWinOverEdgesAndEdgesStayApart)
{
    cropping({0.25, 0.25, 0.5, 0.5}); // view (128, 86) ... (328, 186)
    // 8 points from the top-left handle and 5 below the top edge.
    canvas.press({128 + std::sqrt(64.0 - 25.0), 86 + 5});
    EXPECT_EQ(canvas.cropDrag(), Drag::topLeft);
    canvas.release({128 + std::sqrt(64.0 - 25.0), 86 + 5});

    struct Case {
        QPointF from, to;
        QRectF expected;
    };
    const Case cases[] = {
        {{128, 136}, at(0.95, 0.5), {0.739, 0.25, 0.011, 0.5}}, // left edge past the right
        {{128, 136}, {-100, 136}, {0, 0.25, 0.75, 0.5}},        // beyond the picture
        {{228, 186}, {228, 400}, {0.25, 0.25, 0.5, 0.75}},      // bottom edge down to the border
        {{228, 136}, {-72, 156}, {0, 0.35, 0.5, 0.5}},          // moved against the left border
    };
    for (const Case& c : cases) {
        cropping({0.25, 0.25, 0.5, 0.5});
        gesture(c.from, {c.to});
        expectRect(crops.last(), c.expected, 1e-9);
    }
}

TEST_F(CropModeTest, KeysApplyOrCancelAndSwitchingModesEndsTheDrag)
{
    cropping(CropGeometry::fullImage);
    EXPECT_TRUE(canvas.key(Qt::Key_Return));
    EXPECT_TRUE(canvas.key(Qt::Key_Enter));
    EXPECT_TRUE(canvas.key(Qt::Key_Escape));
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(selections.isEmpty()); // Escape does not deselect here
    EXPECT_FALSE(canvas.key(Qt::Key_Tab));
    EXPECT_FALSE(canvas.key(Qt::Key_Delete));
    EXPECT_EQ(deletes, 0);

    canvas.press(at(0.2, 0.2));
    apply(); // the same mode again keeps the drag
    EXPECT_TRUE(canvas.cropDrag());
    in.cropping = false;
    apply();
    EXPECT_FALSE(canvas.cropDrag());
    canvas.release(at(0.6, 0.6));
    EXPECT_TRUE(crops.isEmpty());
    EXPECT_TRUE(made.isEmpty());

    // A markup being drawn is dropped by entering crop mode, without a callback.
    canvas.press(at(0.2, 0.2));
    canvas.drag(at(0.4, 0.4));
    EXPECT_TRUE(canvas.pending());
    canvas.setCropping(true);
    EXPECT_FALSE(canvas.pending());
    canvas.release(at(0.4, 0.4));
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(crops.isEmpty());
}

// --- Painting ---

TEST_F(MarkupCanvasTest, TheBlurCacheIsKeptWhileOnlyOtherMarkupsChange)
{
    painted();
    const qint64 plain = canvas.cachedImage().cacheKey();
    EXPECT_FALSE(canvas.cachedImage().isNull()); // filled once even without blurs
    painted();
    EXPECT_EQ(canvas.cachedImage().cacheKey(), plain);

    Markup blur = mark(MarkupTool::blur, {{0.1, 0.1}, {0.5, 0.5}});
    blur.blurRadius = 6;
    in.marks = {blur};
    apply();
    painted();
    const qint64 blurred = canvas.cachedImage().cacheKey();
    EXPECT_NE(blurred, plain);

    // Drawing an arrow over it reuses the blurred picture at every step.
    canvas.press(at(0.6, 0.6));
    for (double x : {0.65, 0.7, 0.8}) {
        canvas.drag(at(x, 0.9));
        painted();
        EXPECT_EQ(canvas.cachedImage().cacheKey(), blurred);
    }
    canvas.release(at(0.8, 0.9));

    // An equal picture that is another image object is blurred anew.
    in.image = in.image.copy();
    apply();
    painted();
    EXPECT_NE(canvas.cachedImage().cacheKey(), blurred);

    // A blur being drawn is applied at every step.
    in.tool = MarkupTool::blur;
    apply();
    canvas.press(at(0.6, 0.1));
    canvas.drag(at(0.7, 0.3));
    painted();
    const qint64 first = canvas.cachedImage().cacheKey();
    canvas.drag(at(0.8, 0.4));
    painted();
    EXPECT_NE(canvas.cachedImage().cacheKey(), first);
}

TEST_F(MarkupCanvasTest, AMarkupBeingDrawnLooksAsItWillWhenKept)
{
    Markup blur = mark(MarkupTool::blur, {{0.1, 0.1}, {0.5, 0.5}});
    Markup box = mark(MarkupTool::rectangle, {{0.3, 0.3}, {0.7, 0.8}}, "1F6FEB", 0.01);
    box.style = MarkupStyle();
    box.style->shadow = true;
    in.marks = {blur, box};
    apply();
    painted(); // what lies under the new markup is kept from here on
    canvas.press(at(0.2, 0.2));
    canvas.drag(at(0.6, 0.7));
    const QImage drawing = painted();
    canvas.drag(at(0.8, 0.9));
    const QImage later = painted();
    ASSERT_TRUE(canvas.pending());

    MarkupCanvas kept;
    kept.resize(canvas.size());
    MarkupCanvas::Inputs after = in;
    after.marks.append(*canvas.pending());
    kept.setInputs(after, {});
    QImage expected(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    kept.paint(painter);
    painter.end();
    EXPECT_EQ(later, expected);
    EXPECT_NE(drawing, later);
}

TEST_F(MarkupCanvasTest, AMarkupBeingMovedKeepsItsPlaceBetweenTheOthersAsPainted)
{
    // A filled box with a shadow under a translucent highlight and an arrow, which overlap it.
    Markup box = mark(MarkupTool::rectangle, {{0.2, 0.2}, {0.5, 0.6}}, "1F6FEB", 0.01);
    box.style = MarkupStyle();
    box.style->shadow = true;
    box.style->fill = true;
    const Markup highlight = mark(MarkupTool::highlight, {{0.1, 0.3}, {0.7, 0.5}}, "FFD33D");
    const Markup arrow = mark(MarkupTool::arrow, {{0.05, 0.9}, {0.6, 0.25}}, "E5322D", 0.01);
    selecting({box, highlight, arrow}, 0);
    painted();
    ASSERT_EQ(canvas.markupUnder(at(0.35, 0.2))->id, box.id);
    canvas.press(at(0.35, 0.2));
    QImage moving;
    for (QPointF to : {at(0.3, 0.5), at(0.45, 0.45), at(0.5, 0.4)}) {
        canvas.drag(to);
        moving = painted(Qt::white);
    }
    ASSERT_TRUE(canvas.pending());

    MarkupCanvas kept;
    kept.resize(canvas.size());
    MarkupCanvas::Inputs after = in;
    after.marks[0] = *canvas.pending();
    kept.setInputs(after, {});
    QImage expected(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    kept.paint(painter);
    painter.end();
    // Blending the markups over it as one picture rounds a level here and there, no more.
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = moving.pixel(x, y), b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(worst, 2);
}

// While the editor still reads its picture the canvas has none: it leaves what lies under
// it as it is, rather than copying an empty layer over it, which a window shows as black.
TEST_F(MarkupCanvasTest, WithoutAPictureNothingIsPainted)
{
    canvas.setInputs({}, {});
    QImage expected(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    EXPECT_EQ(painted(Qt::white), expected);
}

TEST_F(MarkupCanvasTest, APictureShownSmallerFollowsEveryNewPicture)
{
    // Shown at a quarter of its size, through a copy scaled down once.
    QImage red(1600, 800, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    in.image = red;
    apply();
    EXPECT_EQ(painted().pixelColor(228, 136), QColor(Qt::red));
    QImage blue = red.copy();
    blue.fill(Qt::blue);
    in.image = blue;
    apply();
    EXPECT_EQ(painted().pixelColor(228, 136), QColor(Qt::blue));
    // A blur over the left half of a half red, half blue picture mixes them at the seam.
    QImage halves = blue.copy();
    QPainter(&halves).fillRect(0, 0, 800, 800, Qt::red);
    Markup blur = mark(MarkupTool::blur, {{0.3, 0}, {0.7, 1}});
    blur.blurRadius = 40;
    in.image = halves;
    apply();
    EXPECT_EQ(painted().pixelColor(226, 136), QColor(Qt::red));
    in.marks = {blur};
    apply();
    const QColor seam = painted().pixelColor(226, 136);
    EXPECT_GT(seam.blue(), 40);
    EXPECT_GT(seam.red(), 40);
}

TEST_F(MarkupCanvasTest, LensesEnlargeThePictureWithTheOtherMarkups)
{
    QImage white(200, 100, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    in.image = white;
    Markup lens = mark(MarkupTool::magnify, {{0.6, 0.2}, {0.8, 0.6}}); // circle centred at (308, 116)
    lens.sourceRect = QRectF(0.2, 0.4, 0.1, 0.1);
    in.marks = {lens};
    apply();
    EXPECT_EQ(painted().pixelColor(308, 116), QColor(Qt::white));
    // A redaction over the detail area shows in the enlargement, whichever comes first.
    in.marks = {lens, mark(MarkupTool::redact, {{0.15, 0.3}, {0.35, 0.6}})};
    apply();
    EXPECT_EQ(painted().pixelColor(308, 116), QColor(Qt::black));
}

TEST_F(MarkupCanvasTest, NewMarkupsAreDrawnOnTopAndOnlyTheCroppedPartIsPainted)
{
    const Markup a = mark(MarkupTool::rectangle, {{0.1, 0.1}, {0.3, 0.3}});
    in.marks = {a};
    apply();
    canvas.press(at(0.5, 0.5));
    canvas.drag(at(0.6, 0.6));
    ASSERT_EQ(canvas.displayedMarks().size(), 2);
    EXPECT_EQ(canvas.displayedMarks()[0].id, a.id);
    EXPECT_EQ(canvas.displayedMarks()[1].tool, MarkupTool::arrow);
    canvas.release(at(0.6, 0.6));

    in.marks.clear();
    in.crop = QRectF(0.5, 0, 0.5, 1); // shown at (128, 36), 200 x 200
    apply();
    const QImage picture = painted();
    EXPECT_EQ(qAlpha(picture.pixel(100, 136)), 0); // no background around the picture
    EXPECT_EQ(qAlpha(picture.pixel(20, 20)), 0);
    // The picture's pixel (150, 50) lands at (228, 136).
    const QColor expected = in.image.pixelColor(150, 50), actual = picture.pixelColor(228, 136);
    EXPECT_NEAR(actual.red(), expected.red(), 8);
    EXPECT_NEAR(actual.green(), expected.green(), 8);
    EXPECT_NEAR(actual.blue(), expected.blue(), 8);
}

TEST_F(MarkupCanvasTest, PaintsASelectionFrameTurnedWithItsMarkup)
{
    Markup text = rotatedBy(textMark({0.1, 0.04}, 0.06), -12); // its knob reaches above the picture
    Markup box = mark(MarkupTool::rectangle, {{0.55, 0.3}, {0.9, 0.8}}, "1F6FEB", 0.01);
    Markup number = mark(MarkupTool::number, {{0.3, 0.7}, {0.3, 0.7}});
    number.text = "1";
    selecting({box, number, text}, 2);
    QPalette palette = canvas.palette();
    palette.setColor(QPalette::Highlight, QColor(0x2F, 0x6F, 0xEB));
    canvas.setPalette(palette);
    GoldenImage::expectMatches(painted(QColor(0x80, 0x80, 0x80)), "editor/canvas_selection");
}

TEST_F(MarkupCanvasTest, PaintsTheCropOverlayOverTheWholePicture)
{
    Markup box = mark(MarkupTool::rectangle, {{0.55, 0.3}, {0.9, 0.8}}, "1F6FEB", 0.01);
    in.marks = {box};
    in.selecting = true;
    in.selectedID = box.id; // no frame in crop mode
    in.crop = QRectF(0.1, 0.1, 0.6, 0.8);
    CaptureBranding brand;
    brand.enabled = true;
    brand.color = QStringLiteral("8250DF");
    in.branding = brand; // stays on the committed crop, not the draft
    in.cropping = true;
    in.cropDraft = QRectF(0.3, 0.2, 0.5, 0.6);
    apply();
    GoldenImage::expectMatches(painted(QColor(0x80, 0x80, 0x80)), "editor/canvas_crop");
}

// --- Real events ---

TEST_F(MarkupCanvasTest, AnUpdateThatChangesNothingStillRepaints)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    apply();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
}

TEST_F(MarkupCanvasTest, EveryToolDrawsWithRealMouseEvents)
{
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const MarkupTool tools[] = {MarkupTool::arrow,     MarkupTool::rectangle, MarkupTool::ellipse, MarkupTool::pen,
                                MarkupTool::highlight, MarkupTool::text,      MarkupTool::number,  MarkupTool::redact,
                                MarkupTool::blur,      MarkupTool::magnify,   MarkupTool::simplify};
    for (MarkupTool tool : tools) {
        made.clear();
        in.tool = tool;
        apply();
        const QPoint from = at(0.2, 0.3).toPoint(), to = at(0.45, 0.6).toPoint();
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&canvas, (from + to) / 2);
        QTest::mouseMove(&canvas, to);
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, to);
        ASSERT_EQ(made.size(), 1) << int(tool);
        EXPECT_EQ(made[0].tool, tool);
        EXPECT_TRUE(canvas.hasFocus());
        if (tool == MarkupTool::pen)
            EXPECT_EQ(made[0].points.size(), 4);
        else if (tool == MarkupTool::magnify)
            expectRect(*made[0].sourceRect, {0.2, 0.3, 0.25, 0.3});
        else if (tool != MarkupTool::text)
            expectPoint(made[0].points.last(), {0.45, 0.6});
        in.marks.append(made[0]);
    }
    // They are all on the canvas now, and it paints them.
    apply();
    EXPECT_FALSE(canvas.grab().isNull());

    // Keys arrive through real key events; unused ones pass on.
    QTest::keyClick(&canvas, Qt::Key_Backspace);
    EXPECT_EQ(deletes, 1);
    in.cropping = true;
    apply();
    QTest::keyClick(&canvas, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(applies, 1);
    // Shift+Alt drags draw a new crop, as Alt does.
    in.cropDraft = QRectF(0.1, 0.1, 0.8, 0.8);
    apply();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, at(0.4, 0.4).toPoint());
    QTest::mouseMove(&canvas, at(0.6, 0.5).toPoint());
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, at(0.6, 0.5).toPoint());
    ASSERT_FALSE(crops.isEmpty());
    expectRect(crops.last(), {0.4, 0.4, 0.2, 0.1});
}

} // namespace
