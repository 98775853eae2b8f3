// The layout thumbnail: which areas show, in which order, and how each layout looks, against
// pictures checked by eye.
#include "capture/recording_layout_preview_view.h"
#include "support/golden_image.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Area = RecordingLayoutPreview::Area;

// A camera picture whose left and right differ, so mirroring shows: red on the left with a
// white dot, blue on the right.
QImage cameraPicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(40, 60, 220));
    QPainter painter(&image);
    painter.fillRect(0, 0, 80, 120, QColor(220, 50, 40));
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(30, 40), 12, 12);
    return image;
}

QList<Area::Kind> kinds(const QList<Area>& areas)
{
    QList<Area::Kind> result;
    for (const Area& area : areas)
        result.append(area.kind);
    return result;
}

TEST(RecordingLayoutPreview, ShowsTheAreasOfEachLayoutBottomFirst)
{
    const QSizeF size(320, 180);
    const QRectF whole(QPointF(), size);
    const auto areas = [&](CameraLayout layout) { return RecordingLayoutPreview{{}, layout, 3}.areas(size); };

    EXPECT_EQ(areas(CameraLayout::screen), QList<Area>({{Area::screen, whole}}));
    EXPECT_EQ(areas(CameraLayout::camera), QList<Area>({{Area::camera, whole}}));
    EXPECT_EQ(kinds(areas(CameraLayout::pip)), QList<Area::Kind>({Area::screen, Area::camera}));
    EXPECT_EQ(kinds(areas(CameraLayout::screenPip)), QList<Area::Kind>({Area::camera, Area::screen}));
    EXPECT_EQ(areas(CameraLayout::split),
              QList<Area>({{Area::screen, {0, 0, 160, 180}}, {Area::camera, {160, 0, 160, 180}}}));

    // The small picture sits in the asked corner at the asked width; 0.28 when left out.
    const QRectF pip = areas(CameraLayout::pip).last().rect;
    EXPECT_NEAR(pip.width(), 0.28 * 320, 1e-9);
    EXPECT_GT(pip.left(), 160);
    EXPECT_GT(pip.top(), 90);
    const QRectF topLeft = RecordingLayoutPreview{{}, CameraLayout::screenPip, 0, 0.5}.areas(size).last().rect;
    EXPECT_LT(topLeft.left(), 20);
    EXPECT_LT(topLeft.top(), 20);
    EXPECT_GT(topLeft.width(), pip.width());
}

QImage drawn(const RecordingLayoutPreview& preview, QSize size = {320, 180})
{
    RecordingLayoutPreviewView view;
    view.setPreview(preview);
    view.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

TEST(RecordingLayoutPreview, MirrorsTheCameraPictureInEveryLayout)
{
    for (CameraLayout layout : CameraLayout::allCases()) {
        const RecordingLayoutPreview preview{cameraPicture(), layout, 3};
        const QList<Area> areas = preview.areas({320, 180});
        const auto camera =
            std::find_if(areas.begin(), areas.end(), [](const Area& a) { return a.kind == Area::camera; });
        if (camera == areas.end())
            continue;
        // Pick points of the camera area that nothing covers.
        const QRectF picture = preview.pictureRect(camera->rect);
        const QRectF visible =
            layout == CameraLayout::screenPip ? QRectF(picture.left(), picture.top(), picture.width(), 10) : picture;
        const QImage image = drawn(preview);
        const QColor left =
            image.pixelColor(QPointF(visible.left() + visible.width() * 0.2, visible.center().y()).toPoint());
        const QColor right =
            image.pixelColor(QPointF(visible.left() + visible.width() * 0.8, visible.center().y()).toPoint());
        EXPECT_GT(left.blue(), 150) << qPrintable(layout.rawValue()) << ": blue shows on the left";
        EXPECT_GT(right.red(), 150) << qPrintable(layout.rawValue()) << ": red shows on the right";
    }
}

// Light pixels of `image` inside or outside `box`, away from the rounded corners, where the
// window's ground shows.
int lightPixels(const QImage& image, const QRect& box, bool inside)
{
    const QRect within = image.rect().adjusted(12, 12, -12, -12);
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (box.contains(x, y) == inside && image.pixelColor(x, y).lightness() > 100)
                ++count;
    return count;
}

TEST(RecordingLayoutPreview, ACameraThatWillSendNoPictureIsCrossedOutWithoutTheStartingNote)
{
    RecordingLayoutPreview preview;
    preview.layout = CameraLayout::camera; // the camera's place is the whole thumbnail
    const QRect symbol(160 - 15, 90 - 12, 30, 24);

    const QImage starting = drawn(preview);
    EXPECT_GT(lightPixels(starting, symbol, false), 20) << "\"Camera starting…\" beside the symbol";

    preview.cameraUnavailable = true;
    const QImage unavailable = drawn(preview);
    EXPECT_EQ(lightPixels(unavailable, symbol, false), 0) << "no words: the reason is told beside the preview";
    EXPECT_GT(lightPixels(unavailable, symbol, true), 10) << "the crossed-out camera";

    // A picture that arrives after all is shown.
    preview.image = cameraPicture();
    EXPECT_GT(lightPixels(drawn(preview), symbol, false), 1000);
}

struct Look {
    CameraLayout layout;
    bool withPicture;
};

class RecordingLayoutPreviewLook : public testing::TestWithParam<Look> {
protected:
    void SetUp() override { GoldenImage::pinFonts(); }
};

TEST_P(RecordingLayoutPreviewLook, MatchesThePictureCheckedByEye)
{
    const Look look = GetParam();
    RecordingLayoutPreview preview;
    preview.layout = look.layout;
    preview.corner = 3;
    if (look.withPicture)
        preview.image = cameraPicture();
    GoldenImage::expectMatches(drawn(preview),
                               QStringLiteral("capture/layout_%1_%2")
                                   .arg(look.layout.rawValue(),
                                        look.withPicture ? QStringLiteral("camera") : QStringLiteral("starting")));
}

std::vector<Look> allLooks()
{
    std::vector<Look> looks;
    for (CameraLayout layout : CameraLayout::allCases()) {
        looks.push_back({layout, true});
        if (layout != CameraLayout::screen) // shows no camera either way
            looks.push_back({layout, false});
    }
    return looks;
}

INSTANTIATE_TEST_SUITE_P(Layouts, RecordingLayoutPreviewLook, testing::ValuesIn(allLooks()),
                         [](const testing::TestParamInfo<Look>& info) {
                             return info.param.layout.rawValue().toStdString()
                                    + (info.param.withPicture ? "_camera" : "_starting");
                         });

} // namespace
