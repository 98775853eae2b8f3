// The editor's analyses: text recognition, redaction suggestions and simplify detection, with
// a text reader that answers from a list (and once with real Tesseract), what their results
// become, how a failure is told, and an editor that closes while one runs.
#include "editor/annotation_inspector_panel.h"
#include "editor/screenshot_editor_view.h"
#include "editor/simplify_review_view.h"
#include "editor_state_fixture.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"
#include "platform/tesseract/tesseract_recognizer.h"
#include "recognition/intelligence_consent.h"
#include "recognition/ocr_result_sheet.h"
#include "recognition/redaction_review_sheet.h"
#include "rendering/markup_renderer.h"
#include "support/event_wait.h"
#include "support/fake_language_model.h"
#include "support/fake_translator.h"
#include "support/held_text_recognizer.h"
#include "support/review_screenshot.h"

#include <QFontInfo>

namespace {

const QString textFailed = QStringLiteral("Text recognition could not finish. Try another screenshot.");
const QString redactionsFailed =
    QStringLiteral("Redaction suggestions could not finish. You can still draw solid redactions manually.");
const QString simplifyFailed = QStringLiteral("Simplify could not detect text. You can still draw blocks manually.");

RecognizedLine line(QRect box, const QString& text)
{
    return {box, text, 0.9f};
}

Markup redaction(const QRectF& r)
{
    return Markup(MarkupTool::redact, {r.topLeft(), r.bottomRight()}, QString(), QStringLiteral("000000"));
}

class Analysis : public EditorStateFixture {
protected:
    void SetUp() override { editor = make(); }
    bool finished()
    {
        return waitUntil([&] { return !editor->recognizingText(); });
    }
    void cropTo(const QRectF& r)
    {
        editor->toggleCrop();
        editor->updateCropDraft(r);
        editor->applyCrop();
    }
    // Text recognition with real Tesseract, which may take a while on a busy machine.
    QString readSlowly()
    {
        editor->recognizeText();
        EXPECT_TRUE(waitUntil([&] { return !editor->recognizingText(); }, 120000));
        return editor->recognizedText();
    }

    std::unique_ptr<ScreenshotEditor> editor;
};

TEST_F(Analysis, RecognizedTextOpensTheSheetAndRenamingFromItIsNoUndoStep)
{
    reader.lines = {line({10, 10, 300, 20}, "Account settings"), line({10, 40, 300, 20}, "Storage plan")};
    editor->recognizeText();
    EXPECT_TRUE(editor->recognizingText());
    editor->recognizeText(); // ignored while one runs
    EXPECT_EQ(reader.readings, 1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(editor->recognizedText(), "Account settings\nStorage plan");
    EXPECT_TRUE(editor->showingText());
    EXPECT_TRUE(host.errors.isEmpty());

    editor->renameCapture(QStringLiteral("Account settings"));
    EXPECT_EQ(editor->project().name, "Account settings");
    EXPECT_TRUE(editor->dirty());
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(Analysis, AFailingAnalysisTellsItsSentenceAndKeepsEarlierResults)
{
    reader.lines = {line({10, 10, 300, 20}, "robin.ash@example.org")};
    editor->recognizeText();
    ASSERT_TRUE(finished());
    editor->closeText();
    editor->suggestRedactions();
    ASSERT_TRUE(finished());
    ASSERT_EQ(editor->redactions().size(), 1);
    editor->closeRedactions();
    editor->startSimplify();
    ASSERT_TRUE(finished());
    ASSERT_FALSE(editor->simplifyRegions().isEmpty());
    editor->closeSimplify();
    const QList<SimplifyRegion> regions = editor->simplifyRegions();

    reader.error = std::make_exception_ptr(KelvError(QStringLiteral("The picture could not be read.")));
    struct Case {
        std::function<void()> start;
        QString sentence;
    };
    const QList<Case> cases{{[&] { editor->recognizeText(); }, textFailed},
                            {[&] { editor->suggestRedactions(); }, redactionsFailed},
                            {[&] { editor->startSimplify(); }, simplifyFailed}};
    for (const Case& c : cases) {
        host.errors.clear();
        c.start();
        ASSERT_TRUE(finished());
        EXPECT_EQ(host.errors, QStringList{c.sentence});
    }
    EXPECT_EQ(editor->recognizedText(), "robin.ash@example.org");
    EXPECT_EQ(editor->redactions().size(), 1);
    EXPECT_EQ(editor->simplifyRegions(), regions);
    EXPECT_FALSE(editor->showingText());
    EXPECT_FALSE(editor->showingRedactions());
    EXPECT_FALSE(editor->showingSimplify());
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(Analysis, AnEditorClosedWhileAnAnalysisRunsGetsNothing)
{
    for (const bool failing : {false, true}) {
        reader.error =
            failing ? std::make_exception_ptr(KelvError(QStringLiteral("The picture could not be read."))) : nullptr;
        reader.lines = {line({10, 10, 300, 20}, "robin.ash@example.org")};
        for (int which = 0; which < 3; ++which) {
            auto doomed = make();
            if (which == 0)
                doomed->recognizeText();
            else if (which == 1)
                doomed->suggestRedactions();
            else
                doomed->startSimplify();
            ASSERT_TRUE(doomed->recognizingText());
            doomed.reset();
            spin(100);
        }
    }
    EXPECT_EQ(reader.readings, 6);
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(Analysis, WithoutAPictureTextRecognitionSaysSoAndTheOthersDoNothing)
{
    host.library = std::nullopt;
    CaptureProject project(QStringLiteral("Lost"), QStringLiteral("image"), 100, 100);
    ScreenshotEditor lost(host, project, QImage());
    lost.prepareOnAppear();
    lost.recognizeText();
    EXPECT_EQ(host.errors, QStringList{"The screenshot could not be read."});
    lost.suggestRedactions();
    lost.startSimplify();
    EXPECT_EQ(host.errors.size(), 1);
    EXPECT_FALSE(lost.recognizingText());
    EXPECT_EQ(reader.readings, 0);
}

TEST_F(Analysis, ChosenSuggestionsBecomeSolidRedactionsInOneUndoStep)
{
    editor->addMarkup(Markup(MarkupTool::arrow, {QPointF(0.1, 0.1), QPointF(0.2, 0.2)}, QStringLiteral("FF654F")));
    cropTo(QRectF(0.5, 0.5, 0.5, 0.5));
    reader.lines = {line({100, 50, 300, 20}, "robin.ash@example.org"), line({100, 300, 300, 20}, "555-201-7788")};
    editor->suggestRedactions();
    ASSERT_TRUE(finished());
    // Uncropped, so the areas land on their text whatever the crop.
    EXPECT_EQ(reader.lastSize, QSize(1000, 500));
    ASSERT_TRUE(editor->showingRedactions());
    ASSERT_EQ(editor->redactions().size(), 2);
    const qsizetype steps = editor->undoStack().size();

    editor->applyRedactions(editor->redactions());
    EXPECT_FALSE(editor->showingRedactions());
    EXPECT_EQ(editor->undoStack().size(), steps + 1);
    EXPECT_FALSE(editor->selectedID());
    const QList<Markup>& marks = editor->project().annotations;
    ASSERT_EQ(marks.size(), 3);
    for (int i = 0; i < 2; ++i) {
        const Markup& mark = marks[1 + i];
        const QRectF r = editor->redactions()[i].rect;
        EXPECT_EQ(mark.tool, MarkupTool::redact);
        EXPECT_EQ(mark.color, "000000");
        EXPECT_DOUBLE_EQ(mark.width, 0.006);
        EXPECT_TRUE(mark.text.isEmpty());
        EXPECT_EQ(mark.points, (QList<QPointF>{r.topLeft(), r.bottomRight()}));
    }

    // An empty choice closes the sheet, adds nothing, and still counts as an edit.
    editor->suggestRedactions();
    ASSERT_TRUE(finished());
    editor->applyRedactions({});
    EXPECT_EQ(editor->project().annotations.size(), 3);
    EXPECT_EQ(editor->undoStack().size(), steps + 2);
    EXPECT_FALSE(editor->showingRedactions());
}

TEST_F(Analysis, SimplifyBlocksFollowTheOtherAnnotationsAndAnUnchangedListIsNoStep)
{
    const Markup arrow(MarkupTool::arrow, {QPointF(0.1, 0.1), QPointF(0.2, 0.2)}, QStringLiteral("FF654F"));
    Markup block(MarkupTool::simplify, {QPointF(0.3, 0.3), QPointF(0.5, 0.4)}, QStringLiteral("DDDDDD"));
    editor->addMarkup(block);
    editor->addMarkup(arrow);
    const qsizetype steps = editor->undoStack().size();
    const QList<Markup> wanted{block, Markup(MarkupTool::simplify, {QPointF(0.6, 0.6), QPointF(0.7, 0.7)},
                                             QStringLiteral("DDDDDD"))};
    editor->applySimplifyMarkups(wanted);
    editor->applySimplifyMarkups(wanted);
    EXPECT_EQ(editor->undoStack().size(), steps + 1);
    EXPECT_EQ(editor->project().annotations, (QList<Markup>{arrow, wanted[0], wanted[1]}));

    const int revision = editor->simplifyRevision();
    editor->undo();
    EXPECT_NE(editor->simplifyRevision(), revision);
    editor->closeSimplify();
    EXPECT_TRUE(editor->selecting());
    EXPECT_FALSE(editor->showingSimplify());
}

TEST_F(Analysis, TheEditorPageOpensAndClosesTheSheetsAndTheReview)
{
    MemoryDefaults defaults;
    IntelligenceConsent consent(defaults);
    FakeLanguageModel model;
    FakeTranslator translator;
    auto pageHost = std::make_unique<FakeEditorHost>();
    FakeEditorHost& seen = *pageHost;
    pageHost->recognizer = &reader;
    pageHost->tools.emplace(TextToolServices{consent, model, translator});
    CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), 640, 400);
    ScreenshotEditorView page(std::move(pageHost), project, ReviewScreenshot::picture());
    page.show();
    ScreenshotEditor& state = page.editor();

    reader.lines = {line({192, 64, 260, 20}, "robin.ash@example.org")};
    state.recognizeText();
    ASSERT_TRUE(waitUntil([&] { return page.textSheet() != nullptr; }));
    EXPECT_TRUE(page.textSheet()->isVisible());
    page.textSheet()->reject();
    EXPECT_FALSE(state.showingText());
    ASSERT_TRUE(waitUntil([&] { return page.textSheet() == nullptr; }));

    state.suggestRedactions();
    ASSERT_TRUE(waitUntil([&] { return page.redactionSheet() != nullptr; }));
    EXPECT_EQ(page.redactionSheet()->model().suggestions().size(), 1);
    page.redactionSheet()->reject();
    EXPECT_FALSE(state.showingRedactions());
    EXPECT_FALSE(state.canUndo());

    state.selectTool(MarkupTool::simplify);
    ASSERT_TRUE(waitUntil([&] { return page.simplifyReview() != nullptr; }));
    EXPECT_TRUE(page.simplifyReview()->isVisible());
    EXPECT_FALSE(page.inspector().isVisible());
    state.selectTool(MarkupTool::arrow);
    EXPECT_EQ(page.simplifyReview(), nullptr);
    EXPECT_TRUE(page.inspector().isVisible());
    EXPECT_TRUE(seen.errors.isEmpty());
}

TEST_F(Analysis, AnEditorPageClosedWithItsSheetsOpenOrItsReadingRunningLeavesQuietly)
{
    MemoryDefaults defaults;
    IntelligenceConsent consent(defaults);
    FakeLanguageModel model;
    FakeTranslator translator;
    reader.lines = {line({192, 64, 260, 20}, "robin.ash@example.org")};
    for (const int which : {0, 1, 2}) {
        auto pageHost = std::make_unique<FakeEditorHost>();
        pageHost->recognizer = &reader;
        pageHost->tools.emplace(TextToolServices{consent, model, translator});
        CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), 640, 400);
        auto page = std::make_unique<ScreenshotEditorView>(std::move(pageHost), project, ReviewScreenshot::picture());
        page->show();
        if (which == 0) {
            page->editor().recognizeText();
            ASSERT_TRUE(waitUntil([&] { return page->textSheet() != nullptr; }));
        } else if (which == 1) {
            page->editor().suggestRedactions();
            ASSERT_TRUE(waitUntil([&] { return page->redactionSheet() != nullptr; }));
        } else {
            page->editor().startSimplify(); // still reading when the page goes
        }
        page.reset();
        spin(50);
    }
}

// Real Tesseract reads what an export would show: not the text under a solid redaction, nor
// the text outside the crop.
TEST_F(Analysis, RealTextRecognitionReadsTheFlattenedPicture)
{
    ASSERT_EQ(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family(), QStringLiteral("DejaVu Sans"));
    TesseractRecognizer tesseract;
    host.recognizer = &tesseract;
    editor = make(ReviewScreenshot::picture());

    const QString plain = readSlowly();
    EXPECT_TRUE(plain.contains("robin.ash@example.org")) << plain.toStdString();

    editor->addMarkup(redaction(ReviewScreenshot::email));
    const QString redacted = readSlowly();
    EXPECT_TRUE(redacted.contains("Account settings")) << redacted.toStdString();
    EXPECT_TRUE(redacted.contains("555-201-7788")) << redacted.toStdString();
    EXPECT_FALSE(redacted.contains("robin")) << redacted.toStdString();
    EXPECT_FALSE(redacted.contains("example")) << redacted.toStdString();

    cropTo(QRectF(0, 0.3, 1, 0.7));
    const QString cropped = readSlowly();
    EXPECT_FALSE(cropped.contains("Account")) << cropped.toStdString();
    EXPECT_TRUE(cropped.contains("Storage plan")) << cropped.toStdString();
    EXPECT_TRUE(host.errors.isEmpty());
}

// One analysis at a time: while simplify reads, the other two do nothing, and they work
// again once it ends. The picture read leaves earlier blocks out; the review picture shows
// the annotations as they are when the reading ends, still without the blocks.
TEST_F(Analysis, OneAtATimeAndTheSimplifyPicturesLeaveEarlierBlocksOut)
{
    HeldTextRecognizer held;
    host.recognizer = &held;
    const QRectF oldBlock(0.1, 0.1, 0.2, 0.2);
    const QRectF lateCover(0.6, 0.6, 0.2, 0.2);
    Markup block(MarkupTool::simplify, {oldBlock.topLeft(), oldBlock.bottomRight()}, QStringLiteral("2F7DE1"));
    editor->addMarkup(block);
    editor->enterSelectMode();
    ASSERT_TRUE(editor->selecting());

    editor->startSimplify();
    ASSERT_TRUE(held.waitFor(1));
    const auto at = [](const QImage& image, const QRectF& r) {
        return image.pixelColor(int(r.center().x() * image.width()), int(r.center().y() * image.height()));
    };
    EXPECT_EQ(at(held.images[0], oldBlock), QColor(Qt::white)) << "the earlier block is not read";

    editor->suggestRedactions();
    editor->recognizeText();
    editor->startSimplify();
    EXPECT_EQ(held.images.size(), 1);
    EXPECT_TRUE(host.errors.isEmpty());

    editor->addMarkup(redaction(lateCover)); // drawn while the reading runs
    held.answer(QStringLiteral("Account settings"));
    ASSERT_TRUE(waitUntil([&] { return editor->showingSimplify(); }));
    EXPECT_FALSE(editor->recognizingText());
    EXPECT_FALSE(editor->selecting());
    ASSERT_TRUE(editor->simplifyImage());
    EXPECT_EQ(at(*editor->simplifyImage(), lateCover), QColor(Qt::black));
    EXPECT_EQ(at(*editor->simplifyImage(), oldBlock), QColor(Qt::white));

    editor->suggestRedactions();
    ASSERT_TRUE(held.waitFor(1));
    EXPECT_EQ(held.images.size(), 2);
    EXPECT_EQ(at(held.images[1], lateCover), QColor(Qt::black)) << "redactions read the annotations";
    held.fail();
    ASSERT_TRUE(waitUntil([&] { return !editor->recognizingText(); }));
    EXPECT_EQ(host.errors, QStringList{redactionsFailed});
    EXPECT_TRUE(editor->showingSimplify()) << "a failure leaves the open review";
}

// With real Tesseract: text recognition of a cropped, watermarked screenshot reads the crop
// and the watermark; redaction suggestions read the whole picture without the watermark.
TEST_F(Analysis, RealRecognitionOfACroppedWatermarkedScreenshot)
{
    ASSERT_EQ(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family(), QStringLiteral("DejaVu Sans"));
    TesseractRecognizer tesseract;
    host.recognizer = &tesseract;
    const QImage picture = ReviewScreenshot::picture();
    editor = make(picture);
    CaptureBranding mark;
    mark.enabled = true;
    mark.text = QStringLiteral("KELPWATCH");
    mark.color = QStringLiteral("20242D");
    mark.opacity = 1;
    mark.position = 6; // bottom left, over the empty end of the sidebar
    mark.width = 0.25;
    editor->updateBranding(mark);
    cropTo(QRectF(0, 0.3, 1, 0.7));

    const QString read = readSlowly();
    EXPECT_TRUE(read.contains("KELPWATCH")) << read.toStdString();
    EXPECT_TRUE(read.contains("Storage plan")) << read.toStdString();
    EXPECT_FALSE(read.contains("robin")) << read.toStdString();

    editor->suggestRedactions();
    ASSERT_TRUE(waitUntil([&] { return !editor->recognizingText(); }, 120000));
    ASSERT_TRUE(editor->showingRedactions());
    ASSERT_TRUE(editor->redactionImage());
    EXPECT_EQ(editor->redactionImage()->convertToFormat(QImage::Format_ARGB32), picture)
        << "the whole picture, without the watermark";
    bool email = false;
    for (const RedactionSuggestion& s : editor->redactions())
        email = email || s.rect.intersects(ReviewScreenshot::email);
    EXPECT_TRUE(email) << "found outside the crop, in whole-picture coordinates";
    EXPECT_TRUE(host.errors.isEmpty());
}

} // namespace
