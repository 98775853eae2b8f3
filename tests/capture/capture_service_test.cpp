#include "capture/capture_permission.h"
#include "capture/capture_service.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"
#include "support/fake_screen_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 ownPid = 4242;
constexpr std::uint32_t mainDisplay = 77;
constexpr std::uint32_t sideDisplay = 78;

const RunningApplication kelvoran{ownPid, "Kelvoran", "Kelvoran"};
const RunningApplication otherCopy{5151, "Kelvoran", "Kelvoran"};
const RunningApplication editor{300, "Texteditor", "Texteditor"};

class CaptureServiceTest : public testing::Test {
protected:
    CaptureServiceTest()
    {
        fake.content.displays = {{mainDisplay, "main", QRect(0, 0, 1440, 900)},
                                 {sideDisplay, "side", QRect(1440, 0, 800, 600)}};
        fake.content.mainDisplayID = mainDisplay;
        fake.content.windows = {{10, QRectF(100, 100, 640, 480), "Notes", editor},
                                {20, QRectF(0, 0, 1190, 780), "Kelvoran", kelvoran},
                                {21, QRectF(500, 800, 300, 60), "", kelvoran},
                                {30, QRectF(50, 50, 200, 200), "Kelvoran", otherCopy}};
        fake.content.applications = {editor, kelvoran, otherCopy};
        // The main display is a 720 x 450 point screen at twice the pixels; the side one
        // has no screen of the application.
        fake.screenList = {{mainDisplay, QSizeF(720, 450), 2.0}};
        own.processID = ownPid;
        own.bundleIdentifier = "Kelvoran";
        own.windows = {{20, false, 0, true, false, true, false}, {21, true, 3, false, false, true, false}};
    }

    CaptureService service()
    {
        return CaptureService(fake, fake, media, defaults, [this] { return own; });
    }

    template <typename F>
    QString errorOf(F&& f)
    {
        try {
            f();
        } catch (const KelvError& e) {
            return e.message();
        }
        return "no error";
    }

    FakeScreenCapture fake;
    FakeMediaAccess media;
    MemoryDefaults defaults;
    CaptureVisibility::OwnProcess own;
};

TEST_F(CaptureServiceTest, WindowSourceCarriesDisplayZeroTheFrameAndItsPixels)
{
    const CaptureSource s = service().makeSource(fake.content, std::nullopt, 10u);
    EXPECT_TRUE(s.isWindow());
    EXPECT_EQ(s.region.displayID, 0u);
    EXPECT_TRUE(s.region.rect.isEmpty());
    EXPECT_EQ(s.region.scale, 1.0);
    EXPECT_EQ(s.size, QSizeF(640, 480));
    EXPECT_EQ(s.windowID, 10u);
    EXPECT_EQ(s.windowFrame, QRectF(100, 100, 640, 480));
    EXPECT_FALSE(s.windowCrop);
    EXPECT_EQ(s.outputFormat, CaptureFormat::free);
    EXPECT_EQ(s.filter->kind, ContentFilter::Kind::window);
    EXPECT_EQ(s.filter->window.windowID, 10u);
}

TEST_F(CaptureServiceTest, AWindowNumberWinsOverTheRegionAlsoWhenItIsGone)
{
    const CaptureRegion region{mainDisplay, QRectF(0, 0, 10, 10), 2.0};
    EXPECT_TRUE(service().makeSource(fake.content, region, 10u).isWindow());
    EXPECT_EQ(errorOf([&] { service().makeSource(fake.content, region, 999u); }),
              "The selected window is no longer available. Choose a window again.");
}

TEST_F(CaptureServiceTest, OwnWindowsAreRefusedUnlessIncludedAndNeverFloatingOnes)
{
    const QString refused = "To capture Kelvoran's main window or editor, enable Include Kelvoran in captures in "
                            "Settings. Floating controls cannot be captured.";
    EXPECT_EQ(errorOf([&] { service().makeSource(fake.content, std::nullopt, 20u); }), refused);
    own.includeSetting = true;
    EXPECT_NO_THROW(service().makeSource(fake.content, std::nullopt, 20u));
    EXPECT_EQ(errorOf([&] { service().makeSource(fake.content, std::nullopt, 21u); }), refused);
    EXPECT_EQ(errorOf([&] { service().makeSource(fake.content, std::nullopt, 30u); }), refused); // other copy
}

TEST_F(CaptureServiceTest, NoRegionTakesTheMainDisplayWholeAtItsScreensScale)
{
    const CaptureSource s = service().makeSource(fake.content, std::nullopt, std::nullopt);
    EXPECT_EQ(s.region.displayID, mainDisplay);
    EXPECT_EQ(s.region.rect, QRectF(0, 0, 720, 450));
    EXPECT_EQ(s.region.scale, 2.0);
    EXPECT_EQ(s.size, QSizeF(1440, 900));
    EXPECT_FALSE(s.windowID);
    EXPECT_FALSE(s.windowFrame);
    EXPECT_EQ(s.outputFormat, CaptureFormat::free);
    EXPECT_EQ(s.filter->pointPixelScale, 2.0);
    EXPECT_EQ(s.filter->contentRect, QRectF(0, 0, 720, 450));
    const StreamConfiguration still = service().configuration(s, false);
    EXPECT_EQ(QSize(still.width, still.height), QSize(1440, 900));
    EXPECT_EQ(still.sourceRect, QRectF(0, 0, 720, 450));
}

TEST_F(CaptureServiceTest, ADisplayWithoutAScreenUsesItsOwnSizeAtScaleOne)
{
    const CaptureRegion region{sideDisplay, QRectF(0, 0, 800, 600), 1.0};
    const CaptureSource s = service().makeSource(fake.content, region, std::nullopt);
    EXPECT_EQ(s.filter->pointPixelScale, 1.0);
    EXPECT_EQ(s.filter->contentRect, QRectF(0, 0, 800, 600));
    EXPECT_EQ(s.size, QSizeF(800, 600));
    EXPECT_EQ(errorOf([&] {
                  service().makeSource(fake.content, CaptureRegion{999, QRectF(0, 0, 5, 5), 1}, {});
              }),
              "The selected display is no longer connected.");
}

TEST_F(CaptureServiceTest, RegionMayPassTheFarEdgesByOnePointOnly)
{
    const QString changed = "The display size changed. Select a new capture region.";
    struct Row {
        QRectF rect;
        bool accepted;
    };
    const Row rows[] = {
        {{0, 0, 720, 450}, true},    {{0, 0, 721, 451}, true},     {{700, 400, 21, 51}, true},
        {{0, 0, 721.5, 450}, false}, {{0, 0, 720, 451.01}, false}, {{-0.5, 0, 100, 100}, false},
        {{0, -1, 100, 100}, false},  {{800, 0, 10, 10}, false},
    };
    for (const Row& row : rows) {
        const CaptureRegion region{mainDisplay, row.rect, 2.0};
        const QString error = errorOf([&] { service().makeSource(fake.content, region, std::nullopt); });
        EXPECT_EQ(error, row.accepted ? "no error" : changed) << row.rect.width() << "x" << row.rect.height();
    }
    const CaptureSource s = service().makeSource(fake.content, CaptureRegion{mainDisplay, {10, 20, 30, 40}, 2.0}, {});
    EXPECT_EQ(s.size, QSizeF(60, 80));
}

TEST_F(CaptureServiceTest, DisplayFilterLeavesOutKelvoranAndKeepsWindowsItMayShow)
{
    CaptureSource s = service().makeSource(fake.content, std::nullopt, std::nullopt);
    EXPECT_EQ(s.filter->excludedApplications, (QList<RunningApplication>{kelvoran, otherCopy}));
    EXPECT_TRUE(s.filter->exceptedWindows.isEmpty());

    own.includeSetting = true;
    s = service().makeSource(fake.content, std::nullopt, std::nullopt);
    ASSERT_EQ(s.filter->exceptedWindows.size(), 1);
    EXPECT_EQ(s.filter->exceptedWindows.front().windowID, 20u);

    fake.content.applications = {editor, otherCopy};
    EXPECT_EQ(errorOf([&] { service().makeSource(fake.content, std::nullopt, std::nullopt); }),
              "Kelvoran could not prepare its capture windows. Reopen the app and try again.");
}

TEST_F(CaptureServiceTest, AccessIsGrantedAskedOrRefusedByStatus)
{
    struct Row {
        AuthorizationStatus status;
        bool userGrants;
        bool refused;
        bool asks;
    };
    const Row rows[] = {
        {AuthorizationStatus::authorized, false, false, false},
        {AuthorizationStatus::notDetermined, true, false, true},
        {AuthorizationStatus::notDetermined, false, true, true},
        {AuthorizationStatus::denied, true, true, false},
        {AuthorizationStatus::restricted, true, true, false},
    };
    for (MediaType type : {MediaType::video, MediaType::audio}) {
        const CapturePermission expected =
            type == MediaType::video ? CapturePermission::camera : CapturePermission::microphone;
        for (const Row& row : rows) {
            media = FakeMediaAccess();
            media.status[type] = row.status;
            media.userGrants = row.userGrants;
            std::optional<CapturePermission> thrown;
            try {
                service().requestAccess(type);
            } catch (const CapturePermission& p) {
                thrown = p;
            }
            EXPECT_EQ(thrown.has_value(), row.refused) << int(row.status);
            if (thrown) {
                EXPECT_EQ(*thrown, expected);
            }
            EXPECT_EQ(media.requests.size(), row.asks ? 1 : 0) << int(row.status);
        }
    }
}

TEST_F(CaptureServiceTest, DevicesComeFromTheMediaService)
{
    media.cameras = {{"/dev/video0", "Webcam"}};
    media.microphones = {{"default", "Default microphone"}};
    EXPECT_EQ(service().devices(MediaType::video), media.cameras);
    EXPECT_EQ(service().devices(MediaType::audio), media.microphones);
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST_F(CaptureServiceTest, DisplayStillHidesOwnWindowsForTheGrabCropsAndShowsThemAgain)
{
    QImage display = filled({1440, 900}, Qt::white);
    display.setPixel(200, 100, qRgb(255, 0, 0)); // region point (100, 50) at scale 2
    fake.displayImages[mainDisplay] = display;
    fake.mapped = {20, 21};
    own.windows.append({22, false, 0, true, false, true, true}); // made shareable: stays

    const CaptureSource s = service().makeSource(fake.content, CaptureRegion{mainDisplay, {100, 50, 10, 5}, 2}, {});
    const QImage still = runTask(service().screenshot(s));
    EXPECT_EQ(still.size(), QSize(20, 10));
    EXPECT_EQ(still.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(fake.log, (QStringList{"hide 20,21", "grab display 77", "show 20,21"}));
}

TEST_F(CaptureServiceTest, IncludedWindowsStayAndHiddenOnesComeBackWhenTheDisplayIsGone)
{
    fake.mapped = {20, 21};
    own.includeSetting = true;
    const CaptureSource s = service().makeSource(fake.content, std::nullopt, std::nullopt);
    // No image for the display: it was disconnected after the source was made.
    const QString error = errorOf([&] { runTask(service().screenshot(s)); });
    EXPECT_EQ(error, "The selected display is no longer connected.");
    EXPECT_EQ(fake.log, (QStringList{"hide 21", "grab display 77", "show 21"}));
    EXPECT_TRUE(fake.mapped.contains(21));
}

TEST_F(CaptureServiceTest, AStillFinishesAndRestoresWindowsAfterTheServiceObjectIsGone)
{
    fake.displayImages[mainDisplay] = filled({1440, 900}, Qt::white);
    fake.mapped = {20, 21};
    Task<QImage> task;
    {
        const CaptureService s = service();
        task = s.screenshot(s.makeSource(fake.content, std::nullopt, std::nullopt));
    }
    EXPECT_EQ(runTask(task).size(), QSize(1440, 900));
    EXPECT_EQ(fake.log, (QStringList{"hide 20,21", "grab display 77", "show 20,21"}));
}

TEST_F(CaptureServiceTest, WindowStillIsTheWindowsOwnImageOrTheGoneMessage)
{
    fake.windowImages[10] = filled({640, 480}, Qt::blue);
    fake.mapped = {20, 21};
    const CaptureSource s = service().makeSource(fake.content, std::nullopt, 10u);
    const QImage still = runTask(service().screenshot(s));
    EXPECT_EQ(still.size(), QSize(640, 480));
    EXPECT_EQ(still.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(fake.log, (QStringList{"grab window 10"})); // nothing to hide for one window

    fake.windowImages.remove(10); // closed between resolving and grabbing
    EXPECT_EQ(errorOf([&] { runTask(service().screenshot(s)); }),
              "The selected window is no longer available. Choose a window again.");
}

} // namespace
