// The editor page on real screenshots in a real capture folder: what it shows, and the files
// its Save writes.
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "fake_editor_host.h"
#include "png_bytes.h"
#include "library/library.h"
#include "library/screenshot_png.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"
#include "support/large_pictures.h"
#include "support/pipe_trap.h"
#include "support/shown_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The editor's host over a real library; the rest of the application is not needed here.
class LibraryHost : public FakeEditorHost {
public:
    explicit LibraryHost(Library& library) : library_(library) {}
    std::optional<QImage> libraryImage(const CaptureProject& project) const override
    {
        return library_.picture(project);
    }
    std::optional<QString> screenshotsFolder() const override
    {
        const QString folder = QDir(library_.root()).filePath(QStringLiteral("Screenshots"));
        QDir().mkpath(folder);
        return folder;
    }
    CaptureProject addScreenshot(const QByteArray& bytes, const QString& file, const CaptureProject& project) override
    {
        return library_.addScreenshot(bytes, file, project);
    }

private:
    Library& library_;
};

// Left half blue, right half green.
QImage twoTone(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

void press(QWidget* widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

class ScreenshotEditorViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir().mkpath(temp.filePath("Captures")));
        library = std::make_unique<Library>(temp.filePath("Captures"), defaults, temp.filePath("Legacy"));
        ASSERT_TRUE(library->locationChosen());
    }

    // A screenshot as the capture stores it: a PNG file in the folder and its record.
    CaptureProject capture(const QImage& image)
    {
        const QString name = QStringLiteral("Screenshot 2026-12-16 at 10.00.00");
        return library->addScreenshot(pngBytes(image), library->newScreenshotURL(name),
                                      CaptureProject(name, QStringLiteral("image"), image.width(), image.height()));
    }

    QTemporaryDir temp;
    MemoryDefaults defaults;
    std::unique_ptr<Library> library;
};

TEST_F(ScreenshotEditorViewTest, SavesTheAnnotatedScreenshotAsPngThenAsJpeg)
{
    const CaptureProject stored = capture(twoTone(160, 100));
    ASSERT_TRUE(stored.savedImagePath);
    ScreenshotEditorView view(std::make_unique<LibraryHost>(*library), stored);
    view.resize(1000, 700);
    view.show();
    ScreenshotEditor& editor = view.editor();
    ASSERT_TRUE(editor.baseImage());
    EXPECT_EQ(editor.baseImage()->size(), QSize(160, 100));

    // A black block over the top-left quarter, then the right quarter cut off.
    editor.addMarkup(Markup(MarkupTool::redact, {QPointF(0, 0), QPointF(0.25, 0.5)}, QStringLiteral("000000")));
    editor.updateCropDraft({0, 0, 0.75, 1});
    editor.applyCrop();
    int asked = 0;
    editor.setSaveLocationAsker([&](const ScreenshotEditor::SaveQuestion& q) {
        ++asked;
        return std::optional<QString>(QDir(*q.folder).filePath(q.fileName));
    });

    view.findChild<QAbstractButton*>("save")->click();
    EXPECT_EQ(asked, 0) << "the capture's own file, same name and format: no panel";
    QImage saved(*stored.savedImagePath);
    ASSERT_EQ(saved.size(), QSize(120, 100));
    EXPECT_EQ(saved.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(saved.pixelColor(10, 80), QColor(Qt::blue));
    EXPECT_EQ(saved.pixelColor(110, 50), QColor(Qt::green));
    EXPECT_FALSE(editor.dirty());
    ASSERT_EQ(library->projects().size(), 1) << "the record is replaced, not added";
    EXPECT_EQ(library->projects()[0].id, stored.id);
    EXPECT_TRUE(library->projects()[0].annotations.isEmpty());
    EXPECT_EQ(library->projects()[0].width, 120);

    // Shown again and saved again: the crop is applied to the original once, not to the
    // flattened file.
    view.hide();
    view.show();
    view.findChild<QAbstractButton*>("save")->click();
    EXPECT_EQ(QImage(*stored.savedImagePath).size(), QSize(120, 100));

    auto* format = view.findChild<QComboBox*>("format");
    format->setCurrentIndex(1);
    emit format->activated(1);
    ASSERT_TRUE(editor.jpeg());
    view.findChild<QAbstractButton*>("save")->click();
    EXPECT_EQ(asked, 1) << "a new format asks where to write";
    const QString jpegFile = QDir(QDir(library->root()).filePath("Screenshots")).filePath(stored.name + ".jpg");
    ASSERT_TRUE(QFile::exists(jpegFile));
    EXPECT_EQ(QImageReader(jpegFile).format(), "jpeg");
    const QImage jpeg(jpegFile);
    ASSERT_EQ(jpeg.size(), QSize(120, 100));
    EXPECT_TRUE(near(jpeg.pixelColor(10, 10), Qt::black)) << jpeg.pixelColor(10, 10).name().toStdString();
    EXPECT_TRUE(near(jpeg.pixelColor(10, 80), Qt::blue)) << jpeg.pixelColor(10, 80).name().toStdString();
    EXPECT_TRUE(near(jpeg.pixelColor(110, 50), Qt::green)) << jpeg.pixelColor(110, 50).name().toStdString();
    EXPECT_EQ(library->projects()[0].savedImagePath, jpegFile);
    EXPECT_TRUE(QFile::exists(*stored.savedImagePath)) << "the earlier file stays";
}

TEST_F(ScreenshotEditorViewTest, AWaitingScreenshotIsSavedOnceAsANewRecord)
{
    CaptureProject project(QStringLiteral("Board"), QStringLiteral("image"), 80, 60);
    ScreenshotEditorView view(std::make_unique<LibraryHost>(*library), project, twoTone(80, 60));
    view.show();
    ScreenshotEditor& editor = view.editor();
    QStringList proposed;
    editor.setSaveLocationAsker([&](const ScreenshotEditor::SaveQuestion& q) {
        proposed.append(QDir(*q.folder).filePath(q.fileName));
        return std::optional<QString>(proposed.last());
    });
    view.findChild<QAbstractButton*>("save")->click();
    const QString file = QDir(library->root()).filePath("Screenshots/Board.png");
    EXPECT_EQ(proposed, QStringList({file}));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), twoTone(80, 60));
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_EQ(library->projects()[0].id, project.id) << "the waiting screenshot keeps its id";
    EXPECT_EQ(library->projects()[0].savedImagePath, file);

    view.findChild<QAbstractButton*>("save")->click();
    EXPECT_EQ(proposed.size(), 1) << "saved once, then written without asking";
    EXPECT_EQ(library->projects().size(), 1);
}

TEST_F(ScreenshotEditorViewTest, ToolbarFollowsTheState)
{
    CaptureProject project(QStringLiteral("Board"), QStringLiteral("image"), 80, 60);
    ScreenshotEditorView view(std::make_unique<FakeEditorHost>(), project, twoTone(80, 60));
    view.show();
    ScreenshotEditor& editor = view.editor();
    auto* undo = view.findChild<QAbstractButton*>("undo");
    auto* redo = view.findChild<QAbstractButton*>("redo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    editor.addMarkup(Markup(MarkupTool::redact, {QPointF(0, 0), QPointF(0.5, 0.5)}, QStringLiteral("000000")));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->click();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());

    auto* name = view.findChild<QLineEdit*>("name");
    EXPECT_EQ(name->text(), "Board");
    EXPECT_EQ(name->placeholderText(), "Name");
    // A fresh editor: only the name changes from here on.
    ScreenshotEditorView renamed(std::make_unique<FakeEditorHost>(), project, twoTone(80, 60));
    renamed.show();
    auto* field = renamed.findChild<QLineEdit*>("name");
    field->setFocus();
    press(field, Qt::Key_End);
    press(field, Qt::Key_S, QStringLiteral("s"));
    EXPECT_EQ(renamed.editor().project().name, "Boards");
    EXPECT_FALSE(renamed.editor().dirty()) << "typing alone";
    press(field, Qt::Key_Return);
    EXPECT_TRUE(renamed.editor().dirty()) << "Return submits";
    EXPECT_FALSE(renamed.editor().canUndo());

    auto* format = view.findChild<QComboBox*>("format");
    EXPECT_EQ(format->currentText(), "PNG");
    editor.setJpeg(true);
    EXPECT_EQ(format->currentText(), "JPEG");
}

TEST_F(ScreenshotEditorViewTest, ADeletedPictureShowsTheMissingState)
{
    CaptureProject stored = capture(twoTone(40, 30));
    ASSERT_TRUE(QFile::remove(*stored.savedImagePath));
    ScreenshotEditorView view(std::make_unique<LibraryHost>(*library), stored);
    view.show();
    auto* pages = view.findChild<QStackedWidget*>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->currentWidget()->objectName(), "missingPicture");
    EXPECT_EQ(view.findChild<QLabel*>("missingPictureTitle")->text(), "Original image missing");
    EXPECT_TRUE(view.findChild<QAbstractButton*>("save")->isEnabled()) << "the toolbar stays usable";
}

// A scrolling screenshot as tall as the stitcher makes one opens, and saves over its own
// file with what was drawn on it.
TEST_F(ScreenshotEditorViewTest, ATallScrollingScreenshotOpensAndSavesAfterEditing)
{
    const QSize size(1920, 40000);
    const QString name = QStringLiteral("Screenshot 2026-12-16 at 10.00.00");
    const CaptureProject stored =
        library->addScreenshot(ScreenshotPng::encode(LargePictures::page(size)), library->newScreenshotURL(name),
                               CaptureProject(name, QStringLiteral("image"), size.width(), size.height()));
    ScreenshotEditorView view(std::make_unique<LibraryHost>(*library), stored);
    view.resize(1000, 700);
    view.show();
    EXPECT_NE(view.findChild<QStackedWidget*>()->currentWidget()->objectName(), "missingPicture");
    ScreenshotEditor& editor = view.editor();
    ASSERT_TRUE(editor.baseImage());
    EXPECT_EQ(editor.baseImage()->size(), size);

    editor.addMarkup(Markup(MarkupTool::redact, {QPointF(0, 0), QPointF(0.25, 0.01)}, QStringLiteral("000000")));
    view.findChild<QAbstractButton*>("save")->click();
    const PictureFile::Read saved = Library::readPicture(*stored.savedImagePath);
    ASSERT_EQ(saved.image.size(), size) << saved.problem.toStdString();
    EXPECT_EQ(saved.image.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(saved.image.pixelColor(size.width() - 10, size.height() - 1), QColor(Qt::red));
    EXPECT_FALSE(editor.dirty());
}

// A file claiming far more pixels than any capture is not opened, and the page says why.
TEST_F(ScreenshotEditorViewTest, APictureTooLargeToOpenSaysSoRatherThanMissing)
{
    const CaptureProject stored = capture(twoTone(40, 30));
    QFile file(*stored.savedImagePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(LargePictures::pngClaiming({40000, 40000}));
    file.close();
    ScreenshotEditorView view(std::make_unique<LibraryHost>(*library), stored);
    view.show();
    EXPECT_EQ(view.findChild<QStackedWidget*>()->currentWidget()->objectName(), "missingPicture");
    EXPECT_EQ(view.findChild<QLabel*>("missingPictureTitle")->text(),
              "This picture is too large to open (40000 × 40000 pixels).");
}

// Why the picture cannot be read may quote its file's name: the page shows it as written.
TEST_F(ScreenshotEditorViewTest, WhyThePictureIsMissingShowsAsWritten)
{
    class FailingHost : public FakeEditorHost {
    public:
        explicit FailingHost(QString why) : why_(std::move(why)) {}
        std::optional<QImage> libraryImage(const CaptureProject&) const override { throw KelvError(why_); }

    private:
        QString why_;
    };
    QTemporaryDir folder;
    PipeTrap trap(folder.filePath("trap"));
    ASSERT_TRUE(trap.made());
    const QStringList names = textsThatLookLikeHtml(folder.filePath("trap"));
    for (const QString& name : names) {
        const QString why = "“" + name + ".png” could not be read.";
        ScreenshotEditorView view(std::make_unique<FailingHost>(why), CaptureProject(name, "image", 40, 30));
        view.show();
        EXPECT_EQ(view.findChild<QStackedWidget*>()->currentWidget()->objectName(), "missingPicture");
        EXPECT_EQ(shownText(view.findChild<QLabel*>("missingPictureTitle")), why);
    }
    EXPECT_FALSE(trap.opened());
}

} // namespace
