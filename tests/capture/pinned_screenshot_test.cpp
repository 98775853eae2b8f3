// Pinned screenshots: the panel sizes and the list of open panels.
#include "capture/pinned_screenshot.h"
#include "capture/pinned_screenshot_panel.h"
#include "platform/window_visibility.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(PinnedScreenshot, ContentSizeBringsTheLongEdgeTo600AndKeepsTheMinimum)
{
    struct Case {
        QSizeF image;
        QSize content;
    };
    const Case cases[] = {
        {{1200, 800}, {600, 400}}, // scaled by one half
        {{400, 300}, {400, 300}},  // small enough: never enlarged
        {{100, 50}, {180, 100}},   // raised to the minimum, the image fitted inside
        {{3000, 100}, {600, 100}}, // scaled by 0.2 to 600 x 20, then the minimum height
        {{600, 600}, {600, 600}},  {{800, 2400}, {200, 600}}, {{0, 0}, {180, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinnedScreenshot::contentSize(c.image), c.content) << c.image.width() << " x " << c.image.height();
}

TEST(PinnedScreenshot, EachPinOpensAFloatingPanelAndClosingForgetsOnlyThatOne)
{
    PinnedScreenshot pins;
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setDevicePixelRatio(2); // 600 x 400 points
    pins.pin(image);
    pins.pin(image);
    ASSERT_EQ(pins.panels().size(), 2);
    PinnedScreenshotPanel* first = pins.panels()[0];
    PinnedScreenshotPanel* second = pins.panels()[1];
    EXPECT_NE(first, second);
    for (PinnedScreenshotPanel* panel : pins.panels()) {
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowTitle(), "Pinned screenshot");
        EXPECT_EQ(panel->size(), QSize(600, 400));
        EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(panel->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_FALSE(panel->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    EXPECT_TRUE(first->close());
    EXPECT_EQ(pins.panels(), QList<PinnedScreenshotPanel*>({second}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second->isVisible());
}

// Remembers which windows were put on all desktops.
class PlacedWindows : public WindowVisibility {
public:
    QList<std::uint32_t> hideWindows(const QList<std::uint32_t>&) override { return {}; }
    void showWindows(const QList<std::uint32_t>&) override {}
    void showOnAllDesktops(std::uint32_t windowID) override { placed.append(windowID); }
    QList<std::uint32_t> placed;
};

TEST(PinnedScreenshot, EveryPanelIsPutOnAllDesktops)
{
    PlacedWindows windows;
    PinnedScreenshot pins;
    pins.pin(QImage(50, 50, QImage::Format_RGB32)); // before the desktop is known: nowhere
    pins.setWindowVisibility(&windows);
    pins.pin(QImage(50, 50, QImage::Format_RGB32));
    ASSERT_EQ(pins.panels().size(), 2);
    EXPECT_EQ(windows.placed, QList<std::uint32_t>({std::uint32_t(pins.panels()[1]->winId())}));
}

TEST(PinnedScreenshot, ThePanelFitsTheImageKeepingItsProportions)
{
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::blue);
    PinnedScreenshotPanel panel(image, PinnedScreenshot::contentSize(image.size()));
    ASSERT_EQ(panel.size(), QSize(180, 100));
    const QImage shown = panel.grab().toImage();
    // Fitted to 180 x 90, centred: a band of the window's background above and below.
    EXPECT_EQ(shown.pixelColor(90, 50), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(2, 50), QColor(Qt::blue));
    EXPECT_NE(shown.pixelColor(90, 2), QColor(Qt::blue));
    EXPECT_NE(shown.pixelColor(90, 98), QColor(Qt::blue));
}

} // namespace
