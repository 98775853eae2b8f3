// Scrolling screenshots run to tens of thousands of rows: every one Kelvoran writes opens,
// saves after editing and is indexed. Files claiming far more pixels than any capture are
// refused from their header, with a sentence that says so, and never decoded.
#include "library_fixture.h"

#include "library/capture_text_index.h"
#include "library/screenshot_png.h"
#include "rendering/markup_renderer.h"
#include "support/held_text_recognizer.h"
#include "support/large_pictures.h"
#include "support/process_memory.h"

#include <QDeadlineTimer>

namespace {

using namespace LibraryFixture;

using ProcessMemory::resetPeak;

// The most this process has held at once, in kibibytes, since the last reset.
qint64 peakKiB()
{
    return ProcessMemory::statusBytes("VmHWM") / 1024;
}

// One size to a test: each holds several pictures of 300 MB on the way.
class TallScreenshotTest : public LibraryTest, public testing::WithParamInterface<QSize> {};

TEST_P(TallScreenshotTest, OpensSavesAfterEditingAndIsIndexed)
{
    HeldTextRecognizer reader;
    const QSize size = GetParam();
    auto library = openChosen();
    {
        const QImage page = LargePictures::page(size);
        const CaptureProject stored =
            library->addScreenshot(ScreenshotPng::encode(page), library->newScreenshotURL("Page"),
                                   makeProject("Page", "image", day(1)));

        // Opened as the editor opens it.
        const std::optional<QImage> opened = library->picture(stored);
        ASSERT_TRUE(opened) << "the page did not open";
        ASSERT_EQ(opened->size(), size);
        EXPECT_EQ(opened->pixel(size.width() / 2, size.height() - 1), qRgb(255, 0, 0));

        // Edited, then stored from bytes as a save stores them: checked to decode first.
        const QImage drawn =
            MarkupRenderer::render(*opened,
                                   {Markup(MarkupTool::redact, {QPointF(0, 0), QPointF(0.5, 0.01)}, "000000")},
                                   std::nullopt);
        const CaptureProject edited =
            library->addScreenshot(ScreenshotPng::encode(drawn).bytes, library->newScreenshotURL("Page edited"),
                                   makeProject("Page edited", "image", day(2)));
        const std::optional<QImage> reopened = library->picture(edited);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->size(), size);
        EXPECT_EQ(reopened->pixel(4, 4), qRgb(0, 0, 0));
        EXPECT_EQ(reopened->pixel(size.width() - 4, size.height() - 1), qRgb(255, 0, 0));
    }

    // Read by the text index whole, as exported.
    const QString storage = tmp.filePath("index.json");
    CaptureTextIndex index(reader, storage);
    ASSERT_EQ(library->projects().size(), 2);
    index.update(*library);
    ASSERT_TRUE(reader.waitFor(1, 60000));
    EXPECT_EQ(reader.images.last().size(), size);
    reader.answer("page text");
    ASSERT_TRUE(reader.waitFor(1, 60000));
    EXPECT_EQ(reader.images.last().size(), size);
    reader.answer("edited page text");
    QDeadlineTimer deadline(60000);
    while (index.busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(index.status(), "2 screenshots indexed locally. 0 could not be read.");
    EXPECT_EQ(reader.images.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(AsTheStitcherMakesThem, TallScreenshotTest,
                         testing::Values(QSize(1920, 40000), QSize(3840, 20000)),
                         [](const testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST_F(LibraryTest, PicturesFarLargerThanAnyCaptureAreRefusedUndecoded)
{
    auto library = openChosen();
    const struct {
        const char* file;
        QByteArray bytes;
        const char* message;
    } bombs[] = {
        {"Bomb.png", LargePictures::pngClaiming({40000, 40000}),
         "This picture is too large to open (40000 × 40000 pixels)."},
        {"Bomb.jpg", LargePictures::jpegClaiming({65000, 65000}),
         "This picture is too large to open (65000 × 65000 pixels)."},
    };
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.file);
        ASSERT_FALSE(bomb.bytes.isEmpty());
        const QString path = screenshots() + "/" + bomb.file;
        writeFile(path, bomb.bytes);
        ASSERT_TRUE(resetPeak());
        const qint64 before = peakKiB();

        const PictureFile::Read read = Library::readPicture(path);
        EXPECT_EQ(read.problem, QString::fromUtf8(bomb.message));
        EXPECT_TRUE(read.image.isNull());
        library->reload();
        const auto listed = std::find_if(library->projects().begin(), library->projects().end(),
                                         [&](const CaptureProject& p) { return p.image == bomb.file; });
        ASSERT_NE(listed, library->projects().end());
        EXPECT_EQ(messageOf([&] { library->picture(*listed); }), QString::fromUtf8(bomb.message));
        EXPECT_FALSE(library->thumbnail(*listed));
        EXPECT_LT(peakKiB() - before, 64 * 1024) << "the picture was decoded";
    }
}

} // namespace
