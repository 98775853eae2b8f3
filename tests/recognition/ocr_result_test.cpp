#include "text_tools_fixture.h"

#include "recognition/intelligence_notes.h"
#include "recognition/intelligence_notes_view.h"
#include "recognition/ocr_result.h"
#include "recognition/ocr_result_sheet.h"
#include "recognition/screenshot_translation.h"
#include "recognition/screenshot_translation_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class OCRResultTest : public TextToolsFixture {
protected:
    TextBinding binding()
    {
        return {[this] { return editorText; }, [this](const QString& t) { editorText = t; }};
    }
    std::unique_ptr<OCRResult> make()
    {
        return std::make_unique<OCRResult>(
            services(), binding(), [this] { ++closes; }, [this](const QString& t) { titles.append(t); });
    }
    QString editorText = "Recognized words";
    int closes = 0;
    QStringList titles;
};

TEST_F(OCRResultTest, ToolRunShowsTheResultAndFailuresWithTheirPrefix)
{
    consentTo(true);
    auto sheet = make();
    sheet->process(false);
    EXPECT_TRUE(sheet->processing());
    sheet->process(true); // ignored while a run is going
    ASSERT_EQ(model.calls.size(), 1);
    EXPECT_EQ(model.calls[0].prompt, "Source text:\nRecognized words");
    sheet->setText("edited during the run");
    model.answer("Clean words");
    settle();
    EXPECT_FALSE(sheet->processing());
    EXPECT_EQ(sheet->generated(), "Clean words");
    EXPECT_EQ(editorText, "edited during the run"); // edits go through the binding

    sheet->setText("");
    sheet->process(true);
    settle();
    EXPECT_EQ(sheet->problem(), "Text processing could not finish. There is no text to process.");
    EXPECT_EQ(sheet->generated(), "Clean words"); // a failed run keeps the earlier result
}

TEST_F(OCRResultTest, SwitchingOffCancelsEmptiesTheResultAndKeepsTheProblem)
{
    consentTo(true);
    auto sheet = make();
    sheet->process(false);
    model.answer("First");
    settle();
    sheet->process(true);
    sheet->setIntelligence(false);
    EXPECT_TRUE(sheet->generated().isEmpty());
    model.answer("arrives after the switch went off");
    settle();
    EXPECT_TRUE(model.calls.last().cancelled);
    EXPECT_FALSE(sheet->processing());
    EXPECT_FALSE(sheet->problem());
    EXPECT_TRUE(sheet->generated().isEmpty());

    consentTo(true);
    sheet->setText("   ");
    sheet->process(false);
    settle();
    ASSERT_TRUE(sheet->problem());
    sheet->setIntelligence(false);
    EXPECT_TRUE(sheet->problem()); // turning the tools off leaves the last problem in view
}

TEST_F(OCRResultTest, CancelAndClosingDropALateAnswerSilently)
{
    consentTo(true);
    auto sheet = make();
    sheet->process(true);
    sheet->cancelProcessing();
    model.answer("late summary");
    settle();
    EXPECT_TRUE(sheet->generated().isEmpty());
    EXPECT_FALSE(sheet->problem());
    EXPECT_FALSE(sheet->processing());

    sheet->process(true);
    sheet->disappeared();
    settle();
    EXPECT_TRUE(model.calls.last().cancelled);
}

TEST_F(OCRResultTest, EmptyAndBlankTextAsTheFooterShowsThem)
{
    auto sheet = make();
    struct Case {
        QString text;
        bool looksEmpty;
        bool canCopy;
    };
    for (const Case& c : {Case{"", true, false}, Case{" \n ", true, true}, Case{"a", false, true}}) {
        editorText = c.text;
        EXPECT_EQ(sheet->textLooksEmpty(), c.looksEmpty);
        EXPECT_EQ(sheet->canCopyText(), c.canCopy);
    }
    editorText = " \n ";
    sheet->copyText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), " \n ");
}

TEST_F(OCRResultTest, SheetWiresTextTranslationAndNotesTogether)
{
    translator.installed = {{"eng-spa", "eng", "spa"}};
    consentTo(true);
    OCRResultView view(
        services(), binding(), [this] { ++closes; }, [this](const QString& t) { titles.append(t); });
    view.show();
    EXPECT_EQ(view.size(), QSize(640, 680));
    EXPECT_TRUE(view.isModal() || view.windowModality() == Qt::WindowModal);

    auto* text = view.findChild<QPlainTextEdit*>("recognizedText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), "Recognized words");
    text->setPlainText("Typed in the sheet");
    EXPECT_EQ(editorText, "Typed in the sheet");
    EXPECT_EQ(view.translationView().translation().source(), "Typed in the sheet");
    EXPECT_EQ(view.notesView().notes().source(), "Typed in the sheet");

    // Done calls the caller's close action; the sheet does not close itself.
    for (auto* b : view.findChildren<QPushButton*>())
        if (b->text() == "Done")
            b->click();
    EXPECT_EQ(closes, 1);

    // A title drafted in the notes renames the capture through the sheet's action.
    view.notesView().notes().setKind("title");
    view.notesView().notes().generate();
    model.answer(" New name ");
    settle();
    view.notesView().notes().useAsCaptureName();
    EXPECT_EQ(titles, QStringList{"New name"});

    // User and outside text is never read as markup.
    for (auto* label : view.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

} // namespace
