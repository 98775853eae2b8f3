#include "text_tools_fixture.h"

#include "platform/apertium/apertium_mode.h"
#include "platform/apertium/apertium_translator.h"
#include "recognition/screenshot_translation.h"
#include "recognition/screenshot_translation_view.h"
#include "recognition/translation_languages.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using TranslationLanguages::displayName;
using TranslationLanguages::identifier;

class ScreenshotTranslationTest : public TextToolsFixture {
protected:
    QStringList names(const ScreenshotTranslation& t)
    {
        QStringList out;
        for (const auto& l : t.languages())
            out.append(l.name);
        return out;
    }
};

TEST(TranslationLanguages, NamesLanguagesByDisplayName)
{
    struct Case {
        QString code, id, name;
    };
    for (const Case& c : {Case{"eng", "en", "English"}, Case{"spa", "es", "Spanish"},
                          Case{"eng_US", "en-US", "English (United States)"}, Case{"cat", "ca", "Catalan"},
                          Case{"xqz", "xqz", "xqz"}}) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(identifier(c.code), c.id);
        EXPECT_EQ(displayName(c.id), c.name);
    }
}

TEST(TranslationLanguages, PicksTheSourceByTheOnlyPairOrByCommonWords)
{
    const QList<TranslationPair> pairs = {{"spa-eng", "spa", "eng"},
                                          {"fra-eng", "fra", "eng"},
                                          {"cat-eng", "cat", "eng"},
                                          {"eng-spa", "eng", "spa"}};
    EXPECT_EQ(TranslationLanguages::pairFor("anything", "spa", pairs)->name, "eng-spa");
    EXPECT_EQ(TranslationLanguages::pairFor("El gato de la casa es negro y los perros no.", "eng", pairs)->name,
              "spa-eng");
    EXPECT_EQ(TranslationLanguages::pairFor("Le chat est dans la maison et les chiens sont pas là.", "eng", pairs)->name,
              "fra-eng");
    EXPECT_EQ(TranslationLanguages::pairFor("12345", "eng", pairs)->name, "cat-eng"); // a tie: first by name
    EXPECT_FALSE(TranslationLanguages::pairFor("x", "deu", pairs));
}

TEST(TranslationLanguages, DetectsTheLanguageOnlyWhenItsWordsStandOut)
{
    const struct {
        const char* text;
        const char* language; // empty: none detected
    } cases[] = {
        {"It stops when the file is saved and the window is closed.", "eng"},
        {"El archivo se guarda en la carpeta de los documentos.", "spa"},
        {"Le fichier est dans le dossier et les images sont pas là.", "fra"},
        {"4111 1111 1111 1111", ""},
        {"Settings", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TranslationLanguages::detectedLanguage(c.text).value_or(""), c.language);
    }
    EXPECT_TRUE(TranslationLanguages::sameLanguage("eng_US", "eng"));
    EXPECT_FALSE(TranslationLanguages::sameLanguage("eng", "spa"));
}

TEST_F(ScreenshotTranslationTest, TextAlreadyInTheTargetIsNotRunThroughAnotherLanguagesPair)
{
    // English text with the English default target: the only pair into English reads Spanish.
    translator.installed = {{"eng-spa", "eng", "spa"}, {"spa-eng", "spa", "eng"}};
    const QString english = "It stops when the file is saved and the window is closed.";
    ScreenshotTranslation t(translator, english);
    t.loadLanguages();
    EXPECT_EQ(t.target(), "es") << "another installed language is offered";

    // Chosen anyway, English is refused with a sentence, and no pair runs.
    t.setTarget("en");
    t.translate();
    EXPECT_TRUE(translator.calls.isEmpty());
    EXPECT_FALSE(t.request());
    EXPECT_EQ(t.problem().value_or(""), "The text is already in English. Choose another language.");

    // Only English reachable: it stays the target and the sentence says why nothing happens.
    translator.installed = {{"spa-eng", "spa", "eng"}};
    ScreenshotTranslation only(translator, english);
    only.loadLanguages();
    EXPECT_EQ(only.target(), "en");
    only.translate();
    EXPECT_TRUE(translator.calls.isEmpty());
    EXPECT_TRUE(only.problem().has_value());

    // Spanish text into English runs as before.
    ScreenshotTranslation spanish(translator, "El archivo se guarda en la carpeta de los documentos.");
    spanish.loadLanguages();
    EXPECT_EQ(spanish.target(), "en");
    spanish.translate();
    ASSERT_EQ(translator.calls.size(), 1);
    EXPECT_EQ(translator.calls[0].pair, "spa-eng");
    EXPECT_FALSE(spanish.problem());
}

TEST_F(ScreenshotTranslationTest, LoadsTargetsSortedAndSettlesTheTarget)
{
    translator.installed = {{"eng-spa", "eng", "spa"},
                            {"spa-eng_US", "spa", "eng_US"},
                            {"spa-eng", "spa", "eng"},
                            {"eng-cat", "eng", "cat"}};
    ScreenshotTranslation t(translator, "Hello");
    EXPECT_TRUE(t.languages().isEmpty());
    EXPECT_FALSE(t.canTranslate());
    t.loadLanguages();
    EXPECT_EQ(names(t), (QStringList{"Catalan", "English", "English (United States)", "Spanish"}));
    EXPECT_EQ(t.target(), "en"); // the default stays when it is offered

    translator.installed = {{"eng-spa", "eng", "spa"}, {"eng-cat", "eng", "cat"}};
    ScreenshotTranslation without(translator, "Hello");
    without.loadLanguages();
    EXPECT_EQ(without.target(), "ca"); // else the first by name

    translator.installed = {};
    ScreenshotTranslation none(translator, "Hello");
    none.loadLanguages();
    EXPECT_EQ(none.target(), "en");
    EXPECT_FALSE(none.canChooseTarget());
    EXPECT_FALSE(none.canTranslate());
}

TEST_F(ScreenshotTranslationTest, SendsTheUntrimmedSourceAndShowsTheResult)
{
    translator.installed = {{"eng-spa", "eng", "spa"}};
    ScreenshotTranslation t(translator, "  The cat.\n");
    t.loadLanguages();
    t.translate();
    ASSERT_TRUE(t.request());
    EXPECT_EQ(t.request()->target, "es");
    EXPECT_FALSE(t.canTranslate());
    ASSERT_EQ(translator.calls.size(), 1);
    EXPECT_EQ(translator.calls[0].pair, "eng-spa");
    EXPECT_EQ(translator.calls[0].text, "  The cat.\n");
    translator.calls[0].answer.resolve("  El gato.\n");
    settle();
    EXPECT_FALSE(t.request());
    EXPECT_EQ(t.result(), "  El gato.\n");

    t.setSource(" \n\t");
    EXPECT_TRUE(t.result().isEmpty()); // a new source clears the old translation
    EXPECT_FALSE(t.canTranslate());
}

TEST_F(ScreenshotTranslationTest, StaleResultsAreIgnored)
{
    translator.installed = {{"eng-spa", "eng", "spa"}};
    ScreenshotTranslation t(translator, "One");
    t.loadLanguages();

    t.translate();
    const QUuid first = t.request()->id;
    t.cancel();
    EXPECT_TRUE(translator.calls[0].cancelled); // the process is stopped, not left running
    t.translate();
    const QUuid second = t.request()->id;
    EXPECT_NE(first, second);
    t.finish(first, QString("stale"));
    EXPECT_TRUE(t.request());
    EXPECT_TRUE(t.result().isEmpty());

    // Editing the text during a run drops it; its report changes nothing.
    t.setSource("Two");
    EXPECT_FALSE(t.request());
    translator.calls[1].answer.resolve("late");
    t.finish(second, QString("late"));
    settle();
    EXPECT_TRUE(t.result().isEmpty());
    EXPECT_FALSE(t.problem());
}

TEST_F(ScreenshotTranslationTest, EmptyTranslationShowsNothingAndFailuresShowOneSentence)
{
    translator.installed = {{"eng-spa", "eng", "spa"}};
    ScreenshotTranslation t(translator, "...");
    t.loadLanguages();
    t.translate();
    translator.calls.last().answer.resolve("");
    settle();
    EXPECT_TRUE(t.result().isEmpty());
    EXPECT_FALSE(t.problem());
    EXPECT_FALSE(t.request());

    t.translate();
    translator.calls.last().answer.fail(KelvError("Apertium stopped before it finished the translation."));
    settle();
    EXPECT_EQ(t.problem(),
              "Translation could not finish. Check language support and installed language pairs, then try again.");
    t.translate();
    EXPECT_FALSE(t.problem()); // the next run clears it
}

TEST_F(ScreenshotTranslationTest, TranslatesEnglishToSpanishWithApertium)
{
    if (!QFile::exists(ApertiumMode::defaultFolder() + "/eng-spa.mode"))
        GTEST_SKIP() << "apertium-eng-spa is not installed (scripts/setup installs it)";
    ApertiumTranslator apertium;
    ScreenshotTranslation t(apertium, "The cat is black.");
    t.loadLanguages();
    EXPECT_TRUE(names(t).contains("Spanish"));
    t.setTarget("es");
    t.translate();
    QElapsedTimer clock;
    clock.start();
    while (t.request() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_FALSE(t.problem());
    EXPECT_EQ(t.result(), "El gato es negro.");
}

} // namespace

namespace {

TEST_F(ScreenshotTranslationTest, SectionShowsLanguagesProgressAndResultByState)
{
    translator.installed = {{"eng-spa", "eng", "spa"}, {"spa-eng", "spa", "eng"}};
    ScreenshotTranslationView view(translator, " \n");
    view.show(); // showing it loads the languages
    auto* picker = view.findChild<QComboBox*>();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), "English");
    EXPECT_EQ(picker->itemText(1), "Spanish");
    EXPECT_EQ(picker->currentText(), "English");
    QPushButton* translate = nullptr;
    QPushButton* copy = nullptr;
    for (auto* b : view.findChildren<QPushButton*>()) {
        if (b->text() == "Translate")
            translate = b;
        if (b->text() == "Copy translation")
            copy = b;
    }
    ASSERT_TRUE(translate && copy);
    EXPECT_FALSE(translate->isEnabled()); // blank source

    view.setSource("El gato.");
    EXPECT_TRUE(translate->isEnabled());
    translate->click();
    EXPECT_FALSE(translate->isEnabled());
    EXPECT_FALSE(picker->isEnabled());
    ASSERT_EQ(translator.calls.size(), 1);
    EXPECT_EQ(translator.calls[0].pair, "spa-eng");
    translator.calls[0].answer.resolve("The cat.");
    settle();
    auto* result = view.findChild<QPlainTextEdit*>();
    EXPECT_TRUE(result->isVisible());
    EXPECT_EQ(result->toPlainText(), "The cat.");
    EXPECT_TRUE(copy->isVisible());

    translate->click();
    view.hide(); // leaving the screen stops the run
    EXPECT_TRUE(translator.calls[1].cancelled);
    EXPECT_FALSE(view.translation().request());
}

} // namespace
