// The screenshot and scrolling-screenshot flows over the real capture service on an
// in-memory display server, the real region selector, a real library in a temporary folder
// and the real clipboard.
#include "app_model_fixture.h"

#include "app/app_lifecycle.h"
#include "capture/capture_permission.h"
#include "model/kelv_error.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QWindow>

namespace {

using ScreenshotFlow = AppModelFixture;

QStringList screenshotFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

TEST_F(ScreenshotFlow, TriggersAreIgnoredWhileBusyRecordingOrScrolling)
{
    const std::pair<const char*, std::function<void(AppModel&)>> states[] = {
        {"busy", [](AppModel& m) { m.setBusy(true); }},
        {"recording", [](AppModel& m) { m.setRecording(true); }},
    };
    for (const auto& [name, enter] : states) {
        makeModel(captureFolder);
        enter(*model);
        model->takeScreenshot();
        model->takeScreenshot("clipboard", true, true);
        spin(300);
        EXPECT_EQ(regions.selections, 0) << name;
        EXPECT_EQ(grabs(), 0) << name;
        EXPECT_TRUE(model->error().isNull()) << name;
    }

    makeModel(captureFolder);
    model->takeScreenshot(std::nullopt, false, true);
    settle();
    ASSERT_EQ(model->scrollCount(), 1);
    const int selections = regions.selections;
    model->takeScreenshot("clipboard");
    model->takeScreenshot(std::nullopt, false, true);
    EXPECT_FALSE(model->busy());
    spin(300);
    EXPECT_EQ(regions.selections, selections);
}

TEST_F(ScreenshotFlow, WindowTargetNeedsAChosenWindowAndHidesNothingWithoutOne)
{
    defaults.setString("captureTarget", "window");
    QWindow main;
    main.resize(300, 200);
    main.show();

    model->takeScreenshot("editor");
    settle();
    EXPECT_EQ(model->error(), "Choose a window in the capture panel first.");
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(grabs(), 0);
    EXPECT_EQ(presented, 1);

    ShareableWindow other;
    other.windowID = 42;
    other.title = "Other";
    other.frame = QRectF(100, 100, 90, 70);
    screen.content.windows = {other};
    QImage picture(90, 70, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    screen.windowImages.insert(42, picture);
    model->setError({});
    model->setSelectedWindowID(42);
    model->takeScreenshot("editor");
    settle();
    EXPECT_EQ(screen.log.filter("grab ").value(0), "grab window 42");
    EXPECT_EQ(model->clipboardPreview(), picture);
    EXPECT_EQ(regions.selections, 0);
    EXPECT_TRUE(model->error().isNull());
    EXPECT_TRUE(main.isVisible()) << "own windows come back after the capture";
}

TEST_F(ScreenshotFlow, SourcesFollowTheTargetSettingAndRepeatReusesTheLastRegion)
{
    defaults.setString("captureFormat", "square");
    regions.region = QRectF(10, 20, 48, 48);
    const CaptureRegion chosen{1, *regions.region, 1.0};
    // Before any region, "repeat" opens the selector like a normal screenshot.
    model->takeScreenshot("editor", true);
    settle();
    EXPECT_EQ(regions.selections, 1);
    EXPECT_EQ(regions.ratios.value(0), std::optional<double>(1.0));
    EXPECT_EQ(model->screenshots().lastRegion(), chosen);
    EXPECT_EQ(model->clipboardPreview().size(), QSize(48, 48));

    model->takeScreenshot("editor", true);
    settle();
    EXPECT_EQ(regions.selections, 1) << "the last region is reused without the selector";
    EXPECT_EQ(model->clipboardPreview().size(), QSize(48, 48));

    struct Case {
        const char* target;
        const char* format;
        bool selects;
        std::optional<double> ratio;
    };
    const Case cases[] = {
        {"display", "free", false, {}},
        {"somewhere", "portrait", true, 0.5625}, // unknown target: a region
        {"region", "Square", true, {}},          // unknown format: no ratio
    };
    for (const Case& c : cases) {
        defaults.setString("captureTarget", c.target);
        defaults.setString("captureFormat", c.format);
        const int before = regions.selections;
        model->takeScreenshot("editor");
        settle();
        EXPECT_EQ(regions.selections - before, c.selects ? 1 : 0) << c.target;
        if (c.selects)
            EXPECT_EQ(regions.ratios.last(), c.ratio) << c.target;
        else
            EXPECT_EQ(model->clipboardPreview().size(), QGuiApplication::primaryScreen()->geometry().size()) << c.target;
    }
}

TEST_F(ScreenshotFlow, CancelledSelectionEndsSilentlyAndSheetsAreClosedFirst)
{
    QWindow main;
    main.resize(300, 200);
    main.show();
    regions.region = std::nullopt;
    model->setShowSettings(true);
    model->setShowHelp(true);
    model->takeScreenshot("clipboard");
    settle();
    EXPECT_FALSE(model->showSettings());
    EXPECT_FALSE(model->showHelp());
    EXPECT_TRUE(model->error().isNull());
    EXPECT_TRUE(model->notice().isNull());
    EXPECT_EQ(regions.selections, 1);
    EXPECT_EQ(grabs(), 1) << "only the still under the overlay";
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(model->screenshots().ownWindows().hidden().isEmpty());
    EXPECT_FALSE(model->screenshots().selectingRegion());
}

TEST_F(ScreenshotFlow, FailuresAreReportedAndLeaveNothingBusyOrHidden)
{
    QWindow main;
    main.resize(300, 200);
    main.show();
    struct Case {
        const char* name;
        std::function<void(FakeScreenCapture&)> arrange;
        QString error;
        QString notice;
    };
    const QString refused = CapturePermission(CapturePermission::screenRecording).errorDescription();
    const Case cases[] = {
        // No Linux desktop opens a privacy pane: the notice carries the step, the error says so.
        {"permission refused",
         [](auto& s) { s.contentError = std::make_exception_ptr(CapturePermission(CapturePermission::screenRecording)); },
         "The system settings could not be opened. " + refused, refused},
        {"source refused", [](auto& s) { s.screenList[0].size = QSizeF(40, 40); },
         "The display size changed. Select a new capture region.", QString()},
        {"capture failed", [](auto& s) { s.displayImages.clear(); }, "The selected display is no longer connected.",
         QString()},
    };
    const FakeScreenCapture original = screen;
    for (const Case& c : cases) {
        screen = original;
        c.arrange(screen);
        makeModel(captureFolder);
        model->takeScreenshot("editor");
        settle();
        EXPECT_EQ(model->error(), c.error) << c.name;
        EXPECT_EQ(model->notice(), c.notice) << c.name;
        EXPECT_TRUE(main.isVisible()) << c.name;
        EXPECT_TRUE(model->clipboardPreview().isNull()) << c.name;
    }
    // A region that fails to become a source is still remembered for "Capture last region".
    EXPECT_TRUE(model->screenshots().lastRegion().has_value());
}

TEST_F(ScreenshotFlow, RoutesToClipboardEditorAndLibrary)
{
    QImage shot(120, 80, QImage::Format_RGB32);
    shot.fill(QColor(200, 40, 90));
    showFrames({shot});

    model->takeScreenshot("clipboard");
    settle();
    EXPECT_EQ(model->notice(), "Screenshot copied to clipboard");
    EXPECT_TRUE(model->clipboardPreviewWasCopied());
    EXPECT_FALSE(model->editingClipboardPreview());
    EXPECT_EQ(model->clipboardPreview().size(), shot.size());
    const QImage pasted = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG");
    EXPECT_EQ(pasted.size(), shot.size());
    EXPECT_EQ(pasted.pixelColor(5, 5), QColor(200, 40, 90));
    const QUuid clipboardID = model->clipboardPreviewID();

    model->setSelection(QUuid::createUuid());
    model->takeScreenshot("editor");
    settle();
    EXPECT_EQ(model->notice(), "Screenshot ready to edit. Save when you are ready.");
    EXPECT_FALSE(model->clipboardPreviewWasCopied());
    EXPECT_TRUE(model->editingClipboardPreview());
    EXPECT_NE(model->clipboardPreviewID(), clipboardID) << "each preview gets a fresh identity";
    EXPECT_TRUE(model->selection().isNull());

    const QUuid editorID = model->clipboardPreviewID();
    model->setNotice({});
    model->takeScreenshot("library");
    settle();
    EXPECT_TRUE(model->error().isNull()) << model->error().toStdString();
    EXPECT_TRUE(model->notice().isNull()) << "a library save shows no notice";
    EXPECT_FALSE(model->editingClipboardPreview());
    EXPECT_EQ(model->clipboardPreviewID(), editorID);
    const QStringList files = screenshotFiles(captureFolder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith("Screenshot "));
    EXPECT_EQ(QImageReader(files[0]).size(), shot.size());
    ASSERT_FALSE(model->selection().isNull());
    const auto stored = std::find_if(library->projects().begin(), library->projects().end(),
                                     [&](const CaptureProject& p) { return p.id == model->selection(); });
    ASSERT_NE(stored, library->projects().end());
    EXPECT_EQ(stored->kind, "image");
    EXPECT_EQ(stored->width, 120);
    EXPECT_EQ(stored->height, 80);

    // The setting decides when the trigger names no destination; any other name stores.
    defaults.setString("destination", "clipboard");
    model->takeScreenshot();
    settle();
    EXPECT_EQ(model->notice(), "Screenshot copied to clipboard");
    defaults.setString("destination", "elsewhere");
    model->takeScreenshot();
    settle();
    EXPECT_EQ(screenshotFiles(captureFolder).size(), 2);
}

TEST_F(ScreenshotFlow, LibraryDestinationAsksForAFolderFirst)
{
    makeModel(std::nullopt);
    model->setError("old");
    model->takeScreenshot("library");
    EXPECT_EQ(asker.asked, 1);
    EXPECT_TRUE(model->error().isNull()) << "declining the prompt is no error";
    EXPECT_FALSE(model->busy());

    // Another unknown destination goes to the library without the prompt; the library's
    // own error reports the missing folder.
    model->takeScreenshot("elsewhere");
    settle();
    EXPECT_EQ(asker.asked, 1);
    EXPECT_EQ(grabs(), 2) << "the still under the overlay, then the screenshot";
    EXPECT_FALSE(model->error().isEmpty());
}

TEST_F(ScreenshotFlow, ScrollingScreenshotStitchesFramesAndFinishesByTheSetting)
{
    const QImage tall = page(200, 700);
    showFrames({tall.copy(0, 0, 200, 300), tall.copy(0, 200, 200, 300), tall.copy(0, 200, 200, 300),
                tall.copy(0, 400, 200, 300)});

    model->takeScreenshot("clipboard", false, true);
    settle();
    EXPECT_EQ(model->scrollCount(), 1);
    EXPECT_EQ(model->notice(),
              "Scroll the captured area, then choose Add scroll frame. Keep some overlap with the previous frame.");
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(model->clipboardPreview().isNull()) << "the first frame is not routed";

    model->addScrollFrame();
    settle();
    EXPECT_EQ(model->scrollCount(), 2);
    EXPECT_EQ(model->notice(), "2 frames stitched. Scroll down and add another, or finish.");

    // The same frame again cannot be stitched: the state stays, no window is raised.
    model->addScrollFrame();
    settle();
    EXPECT_EQ(model->scrollCount(), 2);
    EXPECT_FALSE(model->error().isEmpty());
    EXPECT_EQ(presented, 1);

    // A frame that cannot be captured neither.
    screen.displayFailures = {std::make_exception_ptr(KelvError("The window is gone."))};
    model->addScrollFrame();
    settle();
    EXPECT_EQ(model->error(), "The window is gone.");
    EXPECT_EQ(model->scrollCount(), 2);
    EXPECT_EQ(presented, 1);

    model->addScrollFrame();
    settle();
    EXPECT_EQ(model->scrollCount(), 3);
    EXPECT_EQ(model->notice(), "3 frames stitched. Scroll down and add another, or finish.");

    // Started for the clipboard, but the setting says editor.
    model->finishScrollingScreenshot();
    EXPECT_EQ(model->scrollCount(), 0);
    EXPECT_EQ(model->notice(), "Scrolling screenshot ready to edit");
    EXPECT_TRUE(model->editingClipboardPreview());
    const QImage stitched = model->clipboardPreview();
    ASSERT_EQ(stitched.size(), tall.size());
    EXPECT_EQ(stitched.convertToFormat(QImage::Format_ARGB32_Premultiplied), tall);
    EXPECT_EQ(model->screenshots().scrollingSource(), nullptr);
    model->addScrollFrame();
    model->finishScrollingScreenshot();
    EXPECT_EQ(grabs(), 5);
}

TEST_F(ScreenshotFlow, ACaptureStillWaitingWhenTheModelGoesEndsWithoutIt)
{
    QWindow main;
    main.resize(300, 200);
    main.show();
    model->takeScreenshot("library");
    ASSERT_TRUE(model->busy());
    model.reset(); // during the wait after hiding the windows
    spin(600);
    EXPECT_EQ(grabs(), 0);
    EXPECT_TRUE(screenshotFiles(captureFolder).isEmpty());
}

TEST_F(ScreenshotFlow, AFailedFinishKeepsTheScrollingScreenshotRunning)
{
    makeModel(std::nullopt);
    defaults.setString("destination", "library");
    model->takeScreenshot("clipboard", false, true);
    settle();
    ASSERT_EQ(model->scrollCount(), 1);
    model->finishScrollingScreenshot();
    settle();
    EXPECT_FALSE(model->error().isEmpty());
    EXPECT_EQ(model->scrollCount(), 1);
    EXPECT_NE(model->screenshots().scrollingSource(), nullptr);

    defaults.setString("destination", "clipboard");
    model->finishScrollingScreenshot();
    EXPECT_EQ(model->scrollCount(), 0);
    EXPECT_EQ(model->notice(), "Scrolling screenshot copied");
}

TEST_F(ScreenshotFlow, TerminationSavesTheStitchedPageIntoTheLibraryWhateverTheDestination)
{
    const QImage tall = page(200, 500);
    showFrames({tall.copy(0, 0, 200, 300), tall.copy(0, 200, 200, 300)});
    defaults.setString("destination", "clipboard");
    model->takeScreenshot("editor", false, true);
    settle();
    model->addScrollFrame();
    settle();
    ASSERT_EQ(model->scrollCount(), 2);

    int quits = 0;
    AppLifecycle lifecycle(model.get(), [&quits] { ++quits; });
    lifecycle.stopThenQuit();
    EXPECT_EQ(quits, 0) << "not before the page is saved";
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(model->scrollCount(), 0);
    EXPECT_EQ(model->notice(), "Scrolling screenshot saved");
    const QStringList files = screenshotFiles(captureFolder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QImage(files[0]).convertToFormat(QImage::Format_ARGB32_Premultiplied), tall);
}

TEST_F(ScreenshotFlow, TerminationQuitsWhenTheStitchedPageCannotBeSaved)
{
    makeModel(std::nullopt);
    model->takeScreenshot("editor", false, true);
    settle();
    ASSERT_EQ(model->scrollCount(), 1);
    int quits = 0;
    AppLifecycle lifecycle(model.get(), [&quits] { ++quits; });
    lifecycle.stopThenQuit();
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }));
    EXPECT_EQ(model->error(), "Choose your capture folder before saving.");
    EXPECT_EQ(asker.asked, 0) << "no prompt while the process ends";
}

} // namespace
