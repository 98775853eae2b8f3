#include "text_tools_fixture.h"

#include "recognition/intelligence_notes.h"
#include "recognition/intelligence_notes_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class IntelligenceNotesTest : public TextToolsFixture {
protected:
    std::unique_ptr<IntelligenceNotes> make(const QString& source, bool showsOptIn = false)
    {
        return std::make_unique<IntelligenceNotes>(services(), source, showsOptIn,
                                                   [this](const QString& title) { titles.append(title); });
    }
    QStringList titles;
};

TEST_F(IntelligenceNotesTest, OpensOnSummaryAndGeneratesOnlyWithConsentSourceAndModel)
{
    auto notes = make("Some text");
    EXPECT_EQ(notes->kind(), "summary");
    EXPECT_TRUE(notes->result().isEmpty());
    EXPECT_FALSE(notes->problem());
    EXPECT_FALSE(notes->canGenerate()); // consent off

    consentTo(true);
    EXPECT_TRUE(notes->canGenerate());
    model.setState(LanguageModelAvailability::notAnswering);
    EXPECT_FALSE(notes->canGenerate());
    model.setState(LanguageModelAvailability::available);
    notes->setSource("");
    EXPECT_FALSE(notes->canGenerate());
    notes->setSource(" ");
    EXPECT_TRUE(notes->canGenerate()); // white space is a source; the tools refuse it later
}

TEST_F(IntelligenceNotesTest, TitleDraftCanBecomeTheCaptureNameTrimmed)
{
    consentTo(true);
    auto notes = make("Invoice 42 from ACME");
    notes->setKind("title");
    notes->generate();
    EXPECT_TRUE(notes->busy());
    EXPECT_FALSE(notes->canGenerate());
    notes->setKind("summary"); // the picker is locked while drafting
    EXPECT_EQ(notes->kind(), "title");
    model.answer("\n  ACME invoice 42  \n");
    settle();
    EXPECT_FALSE(notes->busy());
    EXPECT_EQ(notes->result(), "\n  ACME invoice 42  \n");
    EXPECT_EQ(notes->resultKind(), "title");
    notes->useAsCaptureName();
    EXPECT_EQ(titles, QStringList{"ACME invoice 42"});

    notes->setKind("summary"); // the title's button stays until a new draft replaces it
    EXPECT_EQ(notes->resultKind(), "title");
    notes->setResult("  edited by hand\n");
    notes->copyDraft();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "  edited by hand\n");
}

TEST_F(IntelligenceNotesTest, FailureShowsItsSentenceAndKeepsThePreviousDraft)
{
    consentTo(true);
    auto notes = make("Real text");
    notes->generate();
    model.answer("First draft");
    settle();
    notes->setSource("   ");
    notes->generate();
    settle();
    EXPECT_EQ(notes->problem(), "There is no text to process.");
    EXPECT_EQ(notes->result(), "First draft");
    EXPECT_FALSE(notes->busy());
}

TEST_F(IntelligenceNotesTest, CancelAndConsentOffStopTheDraftSilently)
{
    consentTo(true);
    auto notes = make("Text", true);
    notes->generate();
    notes->cancel();
    model.answer("late");
    settle();
    EXPECT_FALSE(notes->busy());
    EXPECT_FALSE(notes->problem());
    EXPECT_TRUE(notes->result().isEmpty());

    notes->generate();
    notes->setEnabled(false);
    settle();
    EXPECT_TRUE(model.calls.last().cancelled);
    EXPECT_FALSE(notes->busy());
    EXPECT_FALSE(notes->problem());
    EXPECT_FALSE(consent.enabled());
    EXPECT_FALSE(notes->canGenerate());
}

TEST_F(IntelligenceNotesTest, ViewShowsItsItemsByState)
{
    IntelligenceNotesView view(services(), "", true, [](const QString&) {});
    view.show();
    QPushButton* generateButton = nullptr;
    QPushButton* useAsName = nullptr;
    for (auto* b : view.findChildren<QPushButton*>()) {
        if (b->text() == "Generate draft")
            generateButton = b;
        if (b->text() == "Use as capture name")
            useAsName = b;
    }
    ASSERT_TRUE(generateButton && useAsName);
    auto labelShown = [&](const QString& text) {
        for (auto* l : view.findChildren<QLabel*>())
            if (l->text() == text)
                return l->isVisible();
        return false;
    };
    EXPECT_TRUE(labelShown("Recognize screenshot text or generate video captions first."));
    EXPECT_FALSE(generateButton->isEnabled());

    auto* optIn = view.findChild<QCheckBox*>();
    ASSERT_TRUE(optIn);
    EXPECT_EQ(optIn->text(), "Use Local AI");
    optIn->setChecked(true);
    EXPECT_TRUE(consent.enabled());
    view.setSource("Invoice");
    EXPECT_TRUE(generateButton->isEnabled());
    EXPECT_FALSE(labelShown("Recognize screenshot text or generate video captions first."));

    auto* kind = view.findChild<QComboBox*>();
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    EXPECT_EQ(view.notes().kind(), "title");
    generateButton->click();
    model.answer("Invoice title");
    settle();
    auto* editor = view.findChild<QPlainTextEdit*>();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), "Invoice title");
    EXPECT_TRUE(useAsName->isVisible());

    model.setState(LanguageModelAvailability::notAnswering);
    EXPECT_TRUE(labelShown("Local AI text tools require a local AI model server. Text recognition still works."));
    EXPECT_FALSE(generateButton->isEnabled());
}

} // namespace
