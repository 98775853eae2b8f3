// Whole frames compared with pictures checked by eye.
#include "video/frame_compositor.h"

#include "frame_fixtures.h"
#include "model/camera_layout.h"
#include "model/capture_geometry.h"
#include "support/golden_image.h"

#include <gtest/gtest.h>

using namespace FrameFixtures;

namespace {

const QSize frameSize(480, 270);
const QSize screenSize(960, 540);
const QSize cameraSize(320, 240);

// The layers of one layout: the screen fitted, the camera filling its rectangle.
std::shared_ptr<ClickVideoInstruction> laidOut(CameraLayout layout)
{
    const CaptureGeometry::LayoutFrames frames = CaptureGeometry::layoutFrames(layout, 3, QSizeF(frameSize), 0.3);
    QList<VideoLayerInstruction> layers;
    if (frames.camera) {
        const QRectF r = *frames.camera;
        const double k = std::max(r.width() / cameraSize.width(), r.height() / cameraSize.height());
        const QSizeF placed = QSizeF(cameraSize) * k;
        const QTransform fill(k, 0, 0, k, r.center().x() - placed.width() / 2, r.center().y() - placed.height() / 2);
        layers << layer(cameraTrack, fill, fill.inverted().mapRect(r));
    }
    if (frames.screen) {
        const VideoLayerInstruction screen = layer(screenTrack, fit(QSizeF(screenSize), *frames.screen));
        if (layout == CameraLayout::screenPip)
            layers.prepend(screen);
        else
            layers << screen;
    }
    return instruction(layers);
}

class FrameGoldenTest : public testing::Test {
protected:
    static void SetUpTestSuite() { GoldenImage::pinFonts(); }

    QImage render(const std::shared_ptr<ClickVideoInstruction>& instruction, double t)
    {
        FrameCompositor compositor;
        return compositor.render(request(instruction, t, frameSize,
                                         {{screenTrack, {screenCard(screenSize)}}, {cameraTrack, {cameraCard(cameraSize)}}}));
    }
};

TEST_F(FrameGoldenTest, Layouts)
{
    for (CameraLayout layout : CameraLayout::allCases())
        GoldenImage::expectMatches(render(laidOut(layout), 1), "video/layout_" + layout.rawValue());
}

TEST_F(FrameGoldenTest, ClickStyles)
{
    for (ClickStyle style : ClickStyle::allCases()) {
        auto clicked = laidOut(CameraLayout::pip);
        clicked->clicks = {{0.8, 0.3, 0.4, 1}, {0.9, 0.6, 0.5, 1}};
        clicked->effects.enabled = true;
        clicked->effects.style = style;
        GoldenImage::expectMatches(render(clicked, 1), "video/click_" + style.rawValue());
    }
}

TEST_F(FrameGoldenTest, CaptionNoteAndZoom)
{
    auto edited = laidOut(CameraLayout::pip);
    edited->captions = {VideoCaption(0, 5, "Captions sit near the bottom of the frame")};
    WalkthroughCue note(0, 5, "Press Save to keep your work", false);
    note.x = 0.3;
    note.y = 0.25;
    edited->walkthrough = {note};
    GoldenImage::expectMatches(render(edited, 1), "video/caption_and_note");

    auto top = laidOut(CameraLayout::screen);
    top->captions = {VideoCaption(0, 5, "A yellow caption at the top, without a background")};
    top->captionStyle.position = "top";
    top->captionStyle.color = "yellow";
    top->captionStyle.background = false;
    GoldenImage::expectMatches(render(top, 1), "video/caption_top_yellow");

    auto zoomed = laidOut(CameraLayout::pip);
    ZoomMarker marker(0, 5);
    marker.scale = 2;
    marker.x = 0.7;
    marker.y = 0.3;
    zoomed->zooms = {marker};
    zoomed->captions = {VideoCaption(0, 5, "Zoom leaves captions alone")};
    zoomed->clicks = {{0.9, 0.7, 0.3, 1}};
    zoomed->effects.enabled = true;
    GoldenImage::expectMatches(render(zoomed, 1), "video/zoom");
}

} // namespace
