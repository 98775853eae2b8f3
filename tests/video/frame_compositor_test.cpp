#include "video/frame_compositor.h"

#include "frame_fixtures.h"
#include "model/kelv_error.h"
#include "support/golden_image.h"

#include <gtest/gtest.h>

using namespace FrameFixtures;

namespace {

const QSize frameSize(320, 180);

QImage canvasWith(const std::function<void(QPainter&)>& draw)
{
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(FrameCompositor::canvasColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(painter);
    return image;
}

bool isCanvas(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == FrameCompositor::canvasColor().rgb();
}

// Records every card asked for, and draws it as the painter would, except for the text
// "broken", which cannot be drawn.
struct CardLog {
    QStringList texts;
    FrameCompositor::CardRenderer renderer()
    {
        return [this](const QString& text, const CaptionStyle& style, std::optional<QPointF> point, QSizeF size) {
            texts << text;
            if (text == QLatin1String("broken"))
                return std::optional<CaptionCard>();
            return CaptionPainter::render(text, style, point, size);
        };
    }
};

class FrameCompositorTest : public testing::Test {
protected:
    static void SetUpTestSuite() { GoldenImage::pinFonts(); }

    const QImage screen = screenCard({640, 480});
    const QImage camera = cameraCard({160, 120});
    const QRectF cameraRect{220, 110, 80, 60};
    const QTransform screenFit = fit(QSizeF(640, 480), QRectF(0, 0, 320, 180));

    std::shared_ptr<ClickVideoInstruction> pip() const
    {
        return instruction({layer(cameraTrack, fit(QSizeF(160, 120), cameraRect)), layer(screenTrack, screenFit)});
    }
    QHash<qint32, SourceFrame> both() const { return {{screenTrack, {screen}}, {cameraTrack, {camera}}}; }
};

TEST_F(FrameCompositorTest, WithoutOverlaysItIsThePlainPlacementOnTheDarkCanvas)
{
    FrameCompositor compositor;
    const QImage frame = compositor.render(request(pip(), 3, frameSize, both()));
    const QImage expected = canvasWith([&](QPainter& p) {
        p.drawImage(QRectF(40, 0, 240, 180), screen);
        p.drawImage(cameraRect, camera);
    });
    EXPECT_LE(maxDifference(frame, expected), 2);
    EXPECT_TRUE(isCanvas(frame, 2, 90)); // the screen is letterboxed
    EXPECT_TRUE(isCanvas(frame, 300, 90));
}

TEST_F(FrameCompositorTest, AMissingFrameLeavesOutItsLayerOnly)
{
    FrameCompositor compositor;
    const QImage cameraOnly = compositor.render(request(pip(), 3, frameSize, {{cameraTrack, {camera}}}));
    const QImage expected = canvasWith([&](QPainter& p) { p.drawImage(cameraRect, camera); });
    EXPECT_LE(maxDifference(cameraOnly, expected), 2);

    const QImage none = compositor.render(request(pip(), 3, frameSize, {}));
    EXPECT_EQ(maxDifference(none, canvasWith([](QPainter&) {})), 0);
}

TEST_F(FrameCompositorTest, CropMirrorAndQuarterTurnPlaceTheRightPixels)
{
    const QImage card = screenCard({320, 180});
    FrameCompositor compositor;
    const auto frameFor = [&](VideoLayerInstruction l) {
        return compositor.render(request(instruction({l}), 1, frameSize, {{screenTrack, {card}}}));
    };
    // Only the left half of the picture, where it would be.
    const QImage cropped = frameFor(layer(screenTrack, {}, QRectF(0, 0, 160, 180)));
    EXPECT_EQ(cropped.pixel(101, 91), card.pixel(101, 91));
    EXPECT_TRUE(isCanvas(cropped, 200, 91));
    // Mirrored: the right edge of the picture on the left.
    const QImage mirrored = frameFor(layer(screenTrack, QTransform(-1, 0, 0, 1, 320, 0)));
    EXPECT_LE(maxDifference(mirrored.copy(5, 91, 1, 1), card.copy(314, 91, 1, 1)), 4);
    EXPECT_GT(maxDifference(mirrored.copy(5, 91, 1, 1), card.copy(5, 91, 1, 1)), 100);
    // A quarter turn clockwise about the canvas centre, shrunk to fit: the picture's top-left
    // corner lands at the top right.
    const QTransform turn = QTransform().translate(160, 90).rotate(90).scale(0.5, 0.5).translate(-160, -90);
    const QImage turned = frameFor(layer(screenTrack, turn));
    const QPointF corner = turn.map(QPointF(3, 3));
    EXPECT_LE(maxDifference(turned.copy(QRect(corner.toPoint() - QPoint(1, 0), QSize(1, 1))),
                            card.copy(QRect(3, 3, 1, 1))),
              24);
    EXPECT_TRUE(isCanvas(turned, 20, 90));
}

TEST_F(FrameCompositorTest, PicturesScaledByTheReaderAreCopiedToTheirPlace)
{
    FrameCompositor compositor;
    const auto layers = pip();
    const LayerTransform screenPlace = FramePlacement::layer(layers->layers[1], QSizeF(640, 480), QTransform());
    const LayerTransform cameraPlace = FramePlacement::layer(layers->layers[0], QSizeF(160, 120), QTransform());
    ASSERT_TRUE(FramePlacement::isScaleAndTranslate(screenPlace));
    EXPECT_EQ(FramePlacement::targetRect(screenPlace), QRect(40, 0, 240, 180));
    const QImage screenScaled = screen.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage cameraScaled = camera.scaled(FramePlacement::targetRect(cameraPlace).size(), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
    const QImage frame = compositor.render(request(
        layers, 3, frameSize,
        {{screenTrack, {screenScaled, QSize(640, 480), true}}, {cameraTrack, {cameraScaled, QSize(160, 120), true}}}));
    const QImage expected = canvasWith([&](QPainter& p) {
        p.drawImage(QPoint(40, 0), screenScaled);
        p.drawImage(FramePlacement::targetRect(cameraPlace).topLeft(), cameraScaled);
    });
    EXPECT_EQ(maxDifference(frame, expected), 0);

    // A mirrored layer is no plain copy.
    EXPECT_FALSE(FramePlacement::isScaleAndTranslate({QTransform(-1, 0, 0, 1, 10, 0), QRectF(0, 0, 10, 10)}));
}

TEST_F(FrameCompositorTest, ZoomShowsExactlyTheQuarterAroundItsFocus)
{
    const QImage card = screenCard(frameSize);
    struct Case {
        QPointF focus;
        QPoint quarter; // top-left of the quarter that fills the frame
    };
    const Case cases[] = {{{0, 0}, {0, 0}}, {{1, 1}, {160, 90}}, {{0.5, 0.5}, {80, 45}}, {{-3, 7}, {0, 90}}};
    for (const Case& c : cases) {
        auto zoomed = instruction({layer(screenTrack)});
        ZoomMarker marker(10, 20);
        marker.scale = 2;
        marker.x = c.focus.x();
        marker.y = c.focus.y();
        zoomed->zooms = {marker};
        FrameCompositor compositor;
        const QImage frame = compositor.render(request(zoomed, 15, frameSize, {{screenTrack, {card}}}));
        const QImage expected = canvasWith([&](QPainter& p) {
            p.setTransform(QTransform(2, 0, 0, 2, -2 * c.quarter.x(), -2 * c.quarter.y()));
            p.drawImage(0, 0, card);
        });
        EXPECT_LE(maxDifference(frame, expected), 2) << c.focus.x() << "," << c.focus.y();
        int canvasPixels = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                canvasPixels += qBlue(frame.pixel(x, y)) < 100;
        EXPECT_EQ(canvasPixels, 0) << c.focus.x() << "," << c.focus.y();
    }
}

TEST_F(FrameCompositorTest, OverlappingZoomsTakeTheLaterCaptionsTheEarlier)
{
    const QImage card = screenCard(frameSize);
    auto zoomed = instruction({layer(screenTrack)});
    ZoomMarker early(0, 20), late(5, 20);
    early.scale = late.scale = 2;
    early.x = early.y = 0;
    late.x = late.y = 1;
    zoomed->zooms = {early, late};
    FrameCompositor compositor;
    auto onlyLate = instruction({layer(screenTrack)});
    onlyLate->zooms = {late};
    EXPECT_EQ(maxDifference(compositor.render(request(zoomed, 10, frameSize, {{screenTrack, {card}}})),
                            compositor.render(request(onlyLate, 10, frameSize, {{screenTrack, {card}}}))),
              0);

    CardLog log;
    FrameCompositor captioned(log.renderer());
    auto captions = instruction({layer(screenTrack)});
    captions->captions = {VideoCaption(0, 10, "first"), VideoCaption(5, 15, "second")};
    const QImage frame = captioned.render(request(captions, 7, frameSize, {{screenTrack, {card}}}));
    EXPECT_EQ(log.texts, QStringList{"first"});
    EXPECT_GT(maxDifference(frame, card), 100);
    captioned.render(request(captions, 12, frameSize, {{screenTrack, {card}}}));
    EXPECT_EQ(log.texts, (QStringList{"first", "second"}));
}

TEST_F(FrameCompositorTest, ScreenClicksAreDrawnWithTheScreenAndClippedToIt)
{
    // The screen fills the right half; its highlights are sized from its own 640-pixel width.
    const QImage wide = screenCard({640, 360});
    auto clicked = instruction({layer(screenTrack, QTransform(0.25, 0, 0, 0.25, 160, 90))});
    clicked->clicks = {{0.7, 0, 0, 1}, {0.7, 0.5, 0.5, 1}};
    clicked->effects.enabled = true;
    clicked->effects.style = ClickStyle::pulse;
    clicked->sourceOffset = 0.5; // clicks are timed in the recording's seconds
    FrameCompositor compositor;
    const auto frameAt = [&](double t) {
        return compositor.render(request(clicked, t, frameSize, {{screenTrack, {wide}}}));
    };
    const QImage plain = compositor.render(request(instruction({layer(screenTrack, clicked->layers[0].transform)}),
                                                   0.5, frameSize, {{screenTrack, {wide}}}));
    // At source time 1.0 the clicks are 0.3 s old: a disc of radius 13.5 of the screen's pixels,
    // a quarter of that on the canvas.
    const QImage frame = frameAt(0.5);
    const QPoint centre(160 + 80, 90 + 45);
    EXPECT_GT(maxDifference(frame.copy(QRect(centre + QPoint(2, 0), QSize(1, 1))),
                            plain.copy(QRect(centre + QPoint(2, 0), QSize(1, 1)))),
              8);
    EXPECT_EQ(frame.pixel(centre + QPoint(6, 0)), plain.pixel(centre + QPoint(6, 0)));
    // The corner click does not spill over the layer's edge onto the canvas.
    EXPECT_NE(frame.pixel(161, 91), plain.pixel(161, 91));
    EXPECT_TRUE(isCanvas(frame, 158, 90));
    EXPECT_TRUE(isCanvas(frame, 161, 88));
    // Off: nothing.
    clicked->effects.enabled = false;
    EXPECT_EQ(maxDifference(frameAt(0.5), plain), 0);
}

TEST_F(FrameCompositorTest, ClickCueShowsInItsFirstMomentsEvenWithHighlightsOff)
{
    const QImage card = screenCard(frameSize);
    auto cued = instruction({layer(screenTrack)});
    WalkthroughCue cue(1, 3, "", true);
    cue.x = 0.25;
    cue.y = 0.75;
    cued->walkthrough = {cue};
    cued->effects.style = ClickStyle::pulse;
    ASSERT_FALSE(cued->effects.enabled);
    FrameCompositor compositor;
    const QImage plain = compositor.render(request(instruction({layer(screenTrack)}), 0, frameSize, {{screenTrack, {card}}}));
    struct Case {
        double t;
        bool drawn;
    };
    for (const Case c : {Case{0.9, false}, Case{1.0, true}, Case{1.3, true}, Case{1.7, false}, Case{2.9, false}}) {
        const QImage frame = compositor.render(request(cued, c.t, frameSize, {{screenTrack, {card}}}));
        EXPECT_EQ(frame.pixel(80, 135) != plain.pixel(80, 135), c.drawn) << c.t;
        EXPECT_EQ(maxDifference(frame, plain) > 0, c.drawn) << c.t;
    }
}

TEST_F(FrameCompositorTest, NoteCardsAreLaidOutOnlyWhenTheyChange)
{
    const QImage card = screenCard(frameSize);
    CardLog log;
    FrameCompositor compositor(log.renderer());
    auto noted = instruction({layer(screenTrack)});
    WalkthroughCue note(2, 8, "Open the menu", false);
    noted->walkthrough = {note};
    const auto render = [&](double t, QSize size = frameSize) {
        return compositor.render(request(noted, t, size, {{screenTrack, {card}}}));
    };
    const QImage first = render(3);
    EXPECT_EQ(log.texts.size(), 1);
    EXPECT_EQ(maxDifference(render(4), first), 0);
    EXPECT_EQ(log.texts.size(), 1); // unchanged note, unchanged size

    noted->walkthrough[0].text = "Open the File menu";
    const QImage edited = render(4);
    EXPECT_EQ(log.texts.size(), 2);
    EXPECT_GT(maxDifference(edited, first), 0);

    render(4, QSize(400, 200));
    EXPECT_EQ(log.texts.size(), 3);

    render(9); // gone, so forgotten
    render(5);
    EXPECT_EQ(log.texts.size(), 4);

    // The caption slot works the same way.
    noted->captions = {VideoCaption(0, 10, "Welcome")};
    render(5);
    render(6);
    EXPECT_EQ(log.texts.count("Welcome"), 1);
    noted->captionStyle.color = "yellow";
    render(6);
    EXPECT_EQ(log.texts.count("Welcome"), 2);
}

TEST_F(FrameCompositorTest, ACardThatCannotBeDrawnKeepsTheLastGoodOne)
{
    const QImage card = screenCard(frameSize);
    CardLog log;
    FrameCompositor compositor(log.renderer());
    auto noted = instruction({layer(screenTrack)});
    noted->walkthrough = {WalkthroughCue(0, 10, "good", false)};
    const QImage good = compositor.render(request(noted, 1, frameSize, {{screenTrack, {card}}}));
    EXPECT_GT(maxDifference(good, card), 100);

    noted->walkthrough[0].text = "broken";
    const QImage kept = compositor.render(request(noted, 2, frameSize, {{screenTrack, {card}}}));
    EXPECT_EQ(log.texts, (QStringList{"good", "broken"}));
    EXPECT_EQ(maxDifference(kept, good), 0);

    // A caption that cannot be drawn shows nothing, and the next one is drawn afresh.
    auto captioned = instruction({layer(screenTrack)});
    captioned->captions = {VideoCaption(0, 5, "shown"), VideoCaption(5, 10, "broken"), VideoCaption(10, 15, "shown")};
    const QImage plain = compositor.render(request(instruction({layer(screenTrack)}), 0, frameSize, {{screenTrack, {card}}}));
    compositor.render(request(captioned, 1, frameSize, {{screenTrack, {card}}}));
    EXPECT_EQ(maxDifference(compositor.render(request(captioned, 6, frameSize, {{screenTrack, {card}}})), plain), 0);
    EXPECT_GT(maxDifference(compositor.render(request(captioned, 11, frameSize, {{screenTrack, {card}}})), plain), 0);
    EXPECT_EQ(log.texts.count("shown"), 2);
}

TEST_F(FrameCompositorTest, FramesThatCannotBePreparedFailWithASentence)
{
    FrameCompositor compositor;
    const QImage card = screenCard(frameSize);
    struct Case {
        const char* what;
        bool instruction;
        QSize size;
    };
    const Case cases[] = {
        {"no instruction", false, frameSize},
        {"no width", true, QSize(0, 180)},
        {"negative height", true, QSize(320, -1)},
        {"too wide to paint", true, QSize(40000, 2)},
    };
    for (const Case& c : cases) {
        FrameRequest r = request(c.instruction ? pip() : nullptr, 1, c.size, {{screenTrack, {card}}});
        try {
            compositor.render(r);
            ADD_FAILURE() << c.what << " rendered";
        } catch (const KelvError& error) {
            EXPECT_EQ(error.message(), "Could not prepare a click-effect frame.") << c.what;
        }
    }
    // The compositor still works afterwards.
    EXPECT_EQ(compositor.render(request(pip(), 1, frameSize, {})).size(), frameSize);
}

} // namespace
