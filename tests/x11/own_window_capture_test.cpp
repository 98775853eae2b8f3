// Kelvoran's own Qt windows on the test display: kept out of display stills, back after.
#include "capture/capture_service.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"
#include "platform/x11/x11_screen_capture.h"
#include "support/fake_screen_capture.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Passes hiding on to the real display and notes what was off screen when the grab came.
class WatchedVisibility : public WindowVisibility {
public:
    explicit WatchedVisibility(X11ScreenCapture& real) : real_(real) {}

    QList<std::uint32_t> hideWindows(const QList<std::uint32_t>& ids) override
    {
        hidden = real_.hideWindows(ids);
        for (std::uint32_t id : hidden)
            offScreenWhileHidden = offScreenWhileHidden && !real_.windowFrame(id);
        return hidden;
    }
    void showWindows(const QList<std::uint32_t>& ids) override
    {
        shown = ids;
        real_.showWindows(ids);
    }

    QList<std::uint32_t> hidden;
    QList<std::uint32_t> shown;
    bool offScreenWhileHidden = true;

private:
    X11ScreenCapture& real_;
};

bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

std::unique_ptr<QWidget> colouredWindow(Qt::WindowFlags flags, QRect geometry, Qt::GlobalColor colour)
{
    auto w = std::make_unique<QWidget>(nullptr, flags);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    w->setGeometry(geometry);
    w->show();
    return w;
}

class OwnWindows : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "X11 tests need the display scripts/test starts";
        capture = std::make_unique<X11ScreenCapture>();
        panelRect = QRect(slotOrigin() + QPoint(200, 0), QSize(120, 80));
        panel = colouredWindow(Qt::Tool | Qt::FramelessWindowHint, panelRect, Qt::red);
        main = colouredWindow(Qt::Window, QRect(slotOrigin(), QSize(150, 100)), Qt::blue);
        ASSERT_TRUE(waitUntil([&] { return panel->windowHandle()->isExposed() && main->windowHandle()->isExposed(); }));
        panelID = std::uint32_t(panel->winId());
        mainID = std::uint32_t(main->winId());
        ASSERT_TRUE(waitUntil([&] { return allRed(capture->grabWindow(panelID, false)); }));
    }

    // The tests of this suite run side by side on one display: each gets a place of its own,
    // so no other test's red panel shows in its still.
    static QPoint slotOrigin()
    {
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        const testing::TestSuite& suite = *unit.current_test_suite();
        int index = 0;
        while (index < suite.total_test_count() && suite.GetTestInfo(index) != unit.current_test_info())
            ++index;
        return QPoint(20 + (index % 5) * 380, 20 + (index / 5) * 130);
    }

    CaptureService service(WindowVisibility& visibility)
    {
        return CaptureService(*capture, visibility, media, defaults);
    }

    static bool allRed(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 0, 0))
                    return false;
        return !image.isNull();
    }

    static bool anyRed(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    return true;
        return false;
    }

    std::unique_ptr<X11ScreenCapture> capture;
    FakeMediaAccess media;
    MemoryDefaults defaults;
    std::unique_ptr<QWidget> panel;
    std::unique_ptr<QWidget> main;
    QRect panelRect;
    std::uint32_t panelID = 0;
    std::uint32_t mainID = 0;
};

TEST_F(OwnWindows, AreListedAsThisProcesssAndRefusedOnTheirOwn)
{
    const ShareableContent content = capture->shareableContent();
    const ShareableWindow* listed = nullptr;
    for (const ShareableWindow& w : content.windows)
        if (w.windowID == panelID)
            listed = &w;
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->owningApplication);
    EXPECT_EQ(listed->owningApplication->processID, QCoreApplication::applicationPid());

    WatchedVisibility visibility(*capture);
    try {
        service(visibility).makeSource(content, std::nullopt, panelID);
        ADD_FAILURE() << "a floating panel of Kelvoran was accepted as a window source";
    } catch (const KelvError& e) {
        EXPECT_TRUE(e.message().startsWith("To capture Kelvoran's main window or editor"));
    }
}

TEST_F(OwnWindows, AreOffTheScreenForADisplayStillAndBackAfterIt)
{
    WatchedVisibility visibility(*capture);
    const ShareableContent content = capture->shareableContent();
    const CaptureRegion region{content.mainDisplayID, QRectF(panelRect), 1.0};
    const QImage still = runTask(service(visibility).screenshot(service(visibility).makeSource(content, region, {})));

    EXPECT_EQ(still.size(), QSize(120, 80));
    EXPECT_FALSE(anyRed(still));
    EXPECT_TRUE(visibility.hidden.contains(panelID));
    EXPECT_TRUE(visibility.hidden.contains(mainID));
    EXPECT_TRUE(visibility.offScreenWhileHidden);
    EXPECT_EQ(visibility.shown, visibility.hidden);
    EXPECT_TRUE(capture->windowFrame(panelID));
    EXPECT_TRUE(capture->windowFrame(mainID));
    EXPECT_TRUE(waitUntil([&] { return allRed(capture->grabWindow(panelID, false)); }));
}

TEST_F(OwnWindows, IncludedTheMainWindowStaysButThePanelStillGoes)
{
    defaults.setBool("includeKelvoranInCaptures", true);
    WatchedVisibility visibility(*capture);
    const ShareableContent content = capture->shareableContent();
    const CaptureSource source = service(visibility).makeSource(content, std::nullopt, std::nullopt);
    runTask(service(visibility).screenshot(source));
    EXPECT_TRUE(visibility.hidden.contains(panelID));
    EXPECT_FALSE(visibility.hidden.contains(mainID));
    // And the main window may now be captured on its own.
    EXPECT_NO_THROW(service(visibility).makeSource(content, std::nullopt, mainID));
}

} // namespace
