// The editor's state without any view: history and merging, the unsaved flag, the pictures,
// and saving, copying and pinning against a recording host.
#include "editor/screenshot_editor.h"
#include "fake_editor_host.h"
#include "png_bytes.h"

#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A black block over the normalized rectangle.
Markup redaction(QRectF r)
{
    return Markup(MarkupTool::redact, {r.topLeft(), r.bottomRight()}, QStringLiteral("000000"));
}

CaptureBranding logoBranding(QColor colour)
{
    CaptureBranding branding;
    branding.enabled = true;
    branding.usesLogo = true;
    branding.logoPNG = pngBytes(solid(40, 40, colour));
    branding.position = 8;
    branding.width = 0.2;
    branding.opacity = 1;
    branding.margin = 0.03;
    return branding;
}

class ScreenshotEditorTest : public testing::Test {
protected:
    // A screenshot waiting in the editor, or a library capture (no preview) when asked.
    std::unique_ptr<ScreenshotEditor> make(CaptureProject project, QImage preview = solid(200, 100, Qt::white))
    {
        auto editor =
            std::make_unique<ScreenshotEditor>(host, std::move(project), std::move(preview), [this] { return now; });
        editor->setSaveLocationAsker([this](const ScreenshotEditor::SaveQuestion& q) {
            questions.append(q);
            return answer ? std::optional<QString>(answer(q)) : std::nullopt;
        });
        editor->prepareOnAppear();
        return editor;
    }
    std::unique_ptr<ScreenshotEditor> makeNew(const QString& name = QStringLiteral("Screenshot 2026-12-16 at 10.00.00"))
    {
        return make(CaptureProject(name, QStringLiteral("image"), 200, 100));
    }
    // A library capture saved at `path` whose picture the library gives, or cannot find.
    std::unique_ptr<ScreenshotEditor> makeSaved(const std::optional<QString>& path, bool pictureFound = true)
    {
        host.library = pictureFound ? std::optional(solid(10, 10, Qt::white)) : std::nullopt;
        CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), 10, 10);
        project.savedImagePath = path;
        return make(project, QImage());
    }
    void advance(std::chrono::milliseconds step) { now += step; }

    FakeEditorHost host;
    std::chrono::steady_clock::time_point now{1000s};
    QList<ScreenshotEditor::SaveQuestion> questions;
    // The panel's answer; absent: cancelled.
    std::function<QString(const ScreenshotEditor::SaveQuestion&)> answer = [](const auto& q) {
        return QStringLiteral("/captures/Screenshots/") + q.fileName;
    };
};

TEST_F(ScreenshotEditorTest, ANewEditorStartsFromTheInitialValues)
{
    auto editor = makeNew();
    EXPECT_EQ(editor->tool(), MarkupTool::arrow);
    EXPECT_FALSE(editor->selecting());
    EXPECT_FALSE(editor->selectedID());
    EXPECT_EQ(editor->color(), "FF654F");
    EXPECT_EQ(editor->text(), "Text");
    EXPECT_DOUBLE_EQ(editor->width(), 0.006);
    EXPECT_DOUBLE_EQ(editor->fontSize(), 36);
    EXPECT_DOUBLE_EQ(editor->blur(), 3);
    EXPECT_FALSE(editor->cropping());
    EXPECT_EQ(editor->cropDraft(), QRectF(0, 0, 1, 1));
    EXPECT_FALSE(editor->jpeg());
    EXPECT_DOUBLE_EQ(editor->quality(), 0.9);
    EXPECT_DOUBLE_EQ(editor->zoom(), 1);
    EXPECT_FALSE(editor->showingBranding());
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());
    EXPECT_FALSE(editor->dirty());
    EXPECT_FALSE(editor->savedURL());
}

TEST_F(ScreenshotEditorTest, InspectorEditsCloseTogetherMergeIntoOneStep)
{
    struct Case {
        std::chrono::milliseconds gap;
        qsizetype entries;
    };
    for (const Case c : {Case{300ms, 1}, Case{700ms, 1}, Case{701ms, 2}, Case{1000ms, 2}}) {
        auto editor = makeNew();
        CaptureBranding branding = editor->branding();
        branding.opacity = 0.5;
        editor->updateBranding(branding);
        advance(c.gap);
        branding.opacity = 0.6;
        editor->updateBranding(branding);
        EXPECT_EQ(editor->undoStack().size(), c.entries) << c.gap.count() << " ms apart";
        EXPECT_TRUE(editor->dirty());
        EXPECT_DOUBLE_EQ(editor->project().branding->opacity, 0.6);
    }
}

TEST_F(ScreenshotEditorTest, SelectingUndoAndRedoStartANewStepAtOnce)
{
    auto editor = makeNew();
    const Markup mark = redaction({0.1, 0.1, 0.2, 0.2});
    CaptureBranding branding = editor->branding();
    branding.enabled = true;
    editor->updateBranding(branding);
    advance(100ms);
    editor->selectMarkup(mark.id);
    branding.text = QStringLiteral("After selecting");
    editor->updateBranding(branding);
    EXPECT_EQ(editor->undoStack().size(), 2) << "a selection ends the merge";

    editor->undo();
    advance(100ms);
    branding.text = QStringLiteral("After undo");
    editor->updateBranding(branding);
    EXPECT_EQ(editor->undoStack().size(), 2) << "undo ends the merge: a fresh step";
    EXPECT_TRUE(editor->redoStack().isEmpty());
}

TEST_F(ScreenshotEditorTest, UndoAndRedoStepThroughAdditions)
{
    auto editor = makeNew();
    const Markup a = redaction({0.0, 0.0, 0.1, 0.1});
    const Markup b = redaction({0.2, 0.2, 0.1, 0.1});
    const Markup c = redaction({0.4, 0.4, 0.1, 0.1});
    for (const Markup& m : {a, b, c})
        editor->addMarkup(m);
    EXPECT_EQ(editor->selectedID(), c.id);

    editor->undo();
    EXPECT_EQ(editor->project().annotations, QList<Markup>({a, b})) << "only the last is gone";
    EXPECT_FALSE(editor->selectedID());
    editor->redo();
    EXPECT_EQ(editor->project().annotations, QList<Markup>({a, b, c}));

    editor->undo();
    ASSERT_TRUE(editor->canRedo());
    editor->addMarkup(redaction({0.6, 0.6, 0.1, 0.1}));
    EXPECT_FALSE(editor->canRedo()) << "a new change empties the redo list";
}

TEST_F(ScreenshotEditorTest, UndoRestoresCropAndWatermarkWithTheAnnotations)
{
    auto editor = makeNew();
    const Markup a = redaction({0.0, 0.0, 0.1, 0.1});
    editor->addMarkup(a);
    editor->updateCropDraft({0.1, 0.1, 0.5, 0.5});
    editor->applyCrop();
    editor->updateBranding(logoBranding(Qt::red));
    const EditorUndoEntry edited{editor->project().annotations, editor->project().crop, editor->project().branding};

    editor->undo();
    editor->undo();
    EXPECT_EQ(editor->project().annotations, QList<Markup>({a}));
    EXPECT_FALSE(editor->project().crop);
    EXPECT_FALSE(editor->project().branding);

    editor->redo();
    editor->redo();
    const EditorUndoEntry again{editor->project().annotations, editor->project().crop, editor->project().branding};
    EXPECT_EQ(again, edited);
}

TEST_F(ScreenshotEditorTest, TenEditsWithMergingUndoAndRedoStepByStep)
{
    auto editor = makeNew();
    // Each edit, and whether it opens a new step: additions always do; watermark edits only
    // after a pause longer than the merge window.
    struct Edit {
        std::chrono::milliseconds pause;
        bool watermark;
    };
    const Edit edits[] = {{0ms, false},   {100ms, false}, {100ms, true}, {200ms, true}, {300ms, true},
                          {1200ms, true}, {100ms, false}, {100ms, true}, {800ms, true}, {100ms, false}};
    QList<EditorUndoEntry> steps{EditorUndoEntry{}}; // the state after each undo step
    CaptureBranding branding = editor->branding();
    branding.enabled = true;
    int n = 0;
    for (const Edit& edit : edits) {
        advance(edit.pause);
        const qsizetype before = editor->undoStack().size();
        if (edit.watermark) {
            branding.text = QStringLiteral("Brand %1").arg(++n);
            editor->updateBranding(branding);
        } else {
            editor->addMarkup(redaction({0.05 * ++n, 0.1, 0.05, 0.05}));
        }
        const EditorUndoEntry state{editor->project().annotations, editor->project().crop, editor->project().branding};
        if (editor->undoStack().size() > before)
            steps.append(state);
        else
            steps.last() = state;
    }
    // 1, 2, 3 (the first watermark edit), 4 and 5 merged into it, 6 after a pause, 7; 8 follows
    // the watermark edit 6 within the window (an addition is no inspector edit) and joins
    // step 7; 9 after a pause, 10.
    ASSERT_EQ(editor->undoStack().size(), 7);
    ASSERT_EQ(steps.size(), 8);

    for (qsizetype i = steps.size() - 2; i >= 0; --i) {
        editor->undo();
        EXPECT_EQ((EditorUndoEntry{editor->project().annotations, editor->project().crop, editor->project().branding}),
                  steps[i])
            << "after undoing to step " << i;
    }
    EXPECT_FALSE(editor->canUndo());
    editor->undo();
    EXPECT_EQ(editor->redoStack().size(), 7) << "undo on an empty list does nothing";
    for (qsizetype i = 1; i < steps.size(); ++i) {
        editor->redo();
        EXPECT_EQ((EditorUndoEntry{editor->project().annotations, editor->project().crop, editor->project().branding}),
                  steps[i])
            << "after redoing to step " << i;
    }
    EXPECT_FALSE(editor->canRedo());
}

TEST_F(ScreenshotEditorTest, AHundredStepsShareOneLogo)
{
    auto editor = makeNew();
    CaptureBranding branding = logoBranding(Qt::blue);
    for (int i = 0; i < 100; ++i) {
        advance(1s);
        branding.opacity = 0.5 + i / 1000.0;
        editor->updateBranding(branding);
    }
    ASSERT_EQ(editor->undoStack().size(), 100);
    const QByteArray& logo = *editor->project().branding->logoPNG;
    for (qsizetype i = 1; i < editor->undoStack().size(); ++i)
        EXPECT_TRUE(editor->undoStack()[i].branding->logoPNG->isSharedWith(logo)) << i;
}

TEST_F(ScreenshotEditorTest, TheUnsavedFlagFollowsEditsNotTypingOrEmptyUndo)
{
    auto editor = makeNew();
    editor->undo();
    EXPECT_FALSE(editor->dirty()) << "nothing to undo changes nothing";

    editor->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(editor->project().name, "Renamed");
    EXPECT_FALSE(editor->dirty()) << "typing alone";
    EXPECT_FALSE(editor->canUndo()) << "the name is not part of the history";
    editor->submitName();
    EXPECT_TRUE(editor->dirty());

    answer = [](const auto&) { return QStringLiteral("/captures/Screenshots/Renamed.png"); };
    editor->addMarkup(redaction({0.1, 0.1, 0.1, 0.1}));
    editor->save(false);
    ASSERT_FALSE(editor->dirty());
    editor->undo();
    editor->redo();
    EXPECT_TRUE(editor->dirty()) << "undo and redo mark the editor even when back at the saved state";
}

TEST_F(ScreenshotEditorTest, TheExportFormatFollowsTheLastSavedFile)
{
    struct Case {
        std::optional<QString> saved;
        bool jpeg;
    };
    const Case cases[] = {{QStringLiteral("/c/Shot.JPG"), true},
                          {QStringLiteral("/c/Shot.jpeg"), true},
                          {QStringLiteral("/c/Shot.png"), false},
                          {std::nullopt, false}};
    for (const Case& c : cases) {
        auto editor = makeSaved(c.saved);
        EXPECT_EQ(editor->jpeg(), c.jpeg) << c.saved.value_or("never saved").toStdString();
        EXPECT_EQ(editor->savedURL(), c.saved);
    }
}

TEST_F(ScreenshotEditorTest, TheOriginalIsReadOncePerEditorSoASavedPictureIsNotAnnotatedTwice)
{
    host.library = solid(100, 100, Qt::white);
    CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), 100, 100);
    project.savedImagePath = QStringLiteral("/captures/Screenshots/Shot.png");
    auto editor = make(project, QImage());
    editor->addMarkup(redaction({0.0, 0.0, 0.5, 1.0}));
    editor->save(false);
    ASSERT_EQ(host.stores.size(), 1) << "plain save over the capture's own file";
    // The file now holds the flattened picture; the editor shows up again.
    host.library = QImage::fromData(host.stores[0].bytes);
    editor->prepareOnAppear();
    EXPECT_EQ(editor->baseImage()->pixelColor(75, 50), QColor(Qt::white)) << "still the unedited picture";
    EXPECT_EQ(host.imageReads, 1);
    EXPECT_TRUE(editor->savedURL());
}

// The view draws before the editor appears; a large original is still decoded only once.
TEST_F(ScreenshotEditorTest, TheOriginalAskedForBeforeTheEditorAppearsIsReadOnce)
{
    host.library = solid(100, 100, Qt::white);
    CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), 100, 100);
    project.savedImagePath = QStringLiteral("/captures/Screenshots/Shot.png");
    auto editor = make(project, QImage());
    ASSERT_TRUE(editor->baseImage());
    editor->prepareOnAppear();
    ASSERT_TRUE(editor->baseImage());
    EXPECT_EQ(editor->flattenedImage().size(), QSize(100, 100));
    EXPECT_EQ(host.imageReads, 1);
}

TEST_F(ScreenshotEditorTest, FlattenedPictureHasTheWatermarkInTheCornerOfTheCrop)
{
    auto editor = makeNew();
    editor->updateCropDraft({0, 0, 0.5, 1});
    editor->applyCrop();
    editor->updateBranding(logoBranding(Qt::red));
    const QImage flat = editor->flattenedImage();
    ASSERT_EQ(flat.size(), QSize(100, 100));
    // 20 px logo, 3 px from the right and bottom edges of the cropped picture.
    EXPECT_EQ(flat.pixelColor(87, 87), QColor(Qt::red));
    EXPECT_EQ(flat.pixelColor(70, 87), QColor(Qt::white));
    EXPECT_EQ(flat.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(ScreenshotEditorTest, ProposedFileNames)
{
    struct Case {
        const char* name;
        bool jpeg;
        const char* proposed;
    };
    const Case cases[] = {{" Team/Plan: v2 ", false, "Team Plan  v2.png"},
                          {"Board.png", false, "Board.png"},
                          {"Board.png", true, "Board.png.jpg"},
                          {"  ", false, "Screenshot.png"}};
    for (const Case& c : cases) {
        questions.clear();
        answer = nullptr;
        auto editor = makeNew(QString::fromUtf8(c.name));
        editor->setJpeg(c.jpeg);
        editor->save(false);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions[0].fileName, c.proposed) << c.name;
        EXPECT_EQ(questions[0].title, "Save screenshot");
        EXPECT_EQ(questions[0].jpeg, c.jpeg);
        EXPECT_TRUE(host.stores.isEmpty()) << "cancelled: nothing written";
        EXPECT_TRUE(host.errors.isEmpty() && host.notices.isEmpty()) << "cancelling is silent";
    }
}

TEST_F(ScreenshotEditorTest, SaveAsksUntilNameAndFormatMatchTheSavedFile)
{
    host.folder = QStringLiteral("/captures/Screenshots");
    auto editor = makeNew(QStringLiteral("Plan"));
    const QUuid id = editor->project().id;
    editor->save(false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].folder, host.folder);
    ASSERT_EQ(host.stores.size(), 1);
    EXPECT_EQ(host.stores[0].record.id, id) << "a waiting screenshot keeps its id";
    EXPECT_EQ(editor->savedURL(), "/captures/Screenshots/Plan.png");
    EXPECT_EQ(host.notices.last(), "Screenshot saved");
    EXPECT_FALSE(editor->dirty());

    editor->save(false);
    EXPECT_EQ(questions.size(), 1) << "same name and format: written again without asking";
    EXPECT_EQ(host.stores.size(), 2);
    EXPECT_EQ(host.stores[1].file, "/captures/Screenshots/Plan.png");

    editor->setName(QStringLiteral("Plan B"));
    editor->save(false);
    EXPECT_EQ(questions.size(), 2) << "renamed";
    EXPECT_EQ(host.stores[2].record.id, id) << "a saved project replaces its record";

    editor->setJpeg(true);
    editor->save(false);
    EXPECT_EQ(questions.size(), 3) << "PNG to JPEG";
    EXPECT_EQ(QImageReader::imageFormat(host.stores[3].file), QByteArray()) << "no such file in the fake";
    EXPECT_EQ(host.stores[3].file, "/captures/Screenshots/Plan B.jpg");
}

TEST_F(ScreenshotEditorTest, AJpegFileWithTheLongExtensionIsAskedAgain)
{
    auto editor = makeSaved(QStringLiteral("/c/Shot.jpeg"));
    ASSERT_TRUE(editor->jpeg());
    editor->save(false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].fileName, "Shot.jpg");
}

TEST_F(ScreenshotEditorTest, RecordIdentityOfEachKindOfSave)
{
    // Save as… twice: two new records, the editor refers to the second.
    auto editor = makeNew(QStringLiteral("Plan"));
    const QUuid original = editor->project().id;
    int n = 0;
    answer = [&](const auto&) { return QStringLiteral("/c/Copy %1.png").arg(++n); };
    editor->save(true);
    editor->save(true);
    ASSERT_EQ(host.stores.size(), 2);
    EXPECT_NE(host.stores[0].record.id, original);
    EXPECT_NE(host.stores[1].record.id, host.stores[0].record.id);
    EXPECT_EQ(editor->project().id, host.stores[1].record.id);
    EXPECT_EQ(editor->savedURL(), "/c/Copy 2.png");
    EXPECT_EQ(editor->project().name, "Copy 2") << "the chosen file names the project";

    // A library screenshot whose record has no saved path gets a record of its own.
    auto looseEditor = makeSaved(std::nullopt);
    const QUuid looseID = looseEditor->project().id;
    looseEditor->save(false);
    ASSERT_EQ(host.stores.size(), 3);
    EXPECT_NE(host.stores[2].record.id, looseID);
}

TEST_F(ScreenshotEditorTest, AFailedStoreChangesNothing)
{
    auto editor = makeNew(QStringLiteral("Plan"));
    editor->addMarkup(redaction({0.1, 0.1, 0.1, 0.1}));
    const CaptureProject before = editor->project();
    host.storeFailure = QStringLiteral("The screenshot could not be encoded.");
    editor->save(false);
    EXPECT_EQ(host.errors, QStringList({"The screenshot could not be encoded."}));
    EXPECT_TRUE(editor->dirty());
    EXPECT_FALSE(editor->savedURL());
    EXPECT_EQ(editor->project().id, before.id);
    EXPECT_FALSE(editor->project().savedImagePath);
    EXPECT_TRUE(host.notices.isEmpty());
}

TEST_F(ScreenshotEditorTest, AMissingPictureIsNotSaved)
{
    auto editor = makeSaved(QStringLiteral("/c/Shot.png"), false);
    EXPECT_FALSE(editor->baseImage());
    editor->save(false);
    EXPECT_EQ(host.errors, QStringList({"The image could not be saved."}));
    EXPECT_TRUE(host.stores.isEmpty());
}

TEST_F(ScreenshotEditorTest, WhenTheMarkupCannotBeDrawnNothingLeavesTheEditor)
{
    // No pixels to draw the redaction on: the renderer refuses, and so do all three ways out.
    auto editor = makeSaved(QStringLiteral("/c/Shot.png"), false);
    editor->addMarkup(redaction({0.1, 0.1, 0.5, 0.5}));
    EXPECT_ANY_THROW(editor->flattenedImage());

    editor->save(false);
    editor->copyImage();
    editor->pinImage();
    EXPECT_EQ(host.errors,
              QStringList({"The image could not be saved.",
                           "The edited screenshot could not be prepared for copying. Your clipboard is unchanged.",
                           "The edited screenshot could not be prepared for pinning. Nothing was pinned."}));
    EXPECT_TRUE(host.stores.isEmpty());
    EXPECT_TRUE(host.copies.isEmpty());
    EXPECT_TRUE(host.pins.isEmpty());
    EXPECT_TRUE(host.notices.isEmpty());
}

TEST_F(ScreenshotEditorTest, CopyAndPinHandOutTheFlattenedPicture)
{
    auto editor = makeNew();
    editor->addMarkup(redaction({0, 0, 0.5, 1}));
    editor->copyImage();
    editor->copyImage();
    EXPECT_EQ(host.notices, QStringList({"Edited screenshot copied", "Edited screenshot copied"}));
    ASSERT_EQ(host.copies.size(), 2);
    EXPECT_EQ(host.copies[0].pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(host.copies[0].pixelColor(150, 10), QColor(Qt::white));

    host.copySucceeds = false;
    editor->copyImage();
    EXPECT_EQ(host.notices.size(), 2) << "no notice after a failed copy";

    editor->pinImage();
    editor->pinImage();
    ASSERT_EQ(host.pins.size(), 2);
    EXPECT_EQ(host.pins[1].pixelColor(10, 10), QColor(Qt::black));
    EXPECT_TRUE(editor->dirty()) << "copying and pinning leave the flag";
}

TEST_F(ScreenshotEditorTest, WatermarkDefaultsAndBack)
{
    auto editor = makeNew();
    EXPECT_EQ(editor->branding(), CaptureBranding()) << "the default watermark for a project without one";
    EXPECT_FALSE(editor->project().branding);
    CaptureBranding changed = editor->branding();
    changed.position = 0;
    editor->updateBranding(changed);
    EXPECT_EQ(editor->project().branding, changed);

    editor->toggleBranding();
    EXPECT_TRUE(editor->showingBranding());
    editor->reportBrandingError(QStringLiteral("Choose a logo smaller than 10 MB."));
    EXPECT_EQ(host.errors, QStringList({"Choose a logo smaller than 10 MB."}));
    editor->back();
    EXPECT_EQ(host.left, 1);
}

} // namespace
