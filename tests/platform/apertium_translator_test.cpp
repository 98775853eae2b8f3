#include "model/kelv_error.h"
#include "platform/apertium/apertium_mode.h"
#include "platform/apertium/apertium_translator.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ApertiumMode, ParsesPipelinesAndRefusesShellSyntax)
{
    const auto commands = ApertiumMode::parse(
        "lt-proc -z '/usr/share/a b/eng.bin' | apertium-tagger -z -g $2 '/x/eng.prob' | lt-proc -z $1 \"/x/gen.bin\"",
        "-n");
    ASSERT_TRUE(commands);
    EXPECT_EQ(*commands, (QList<QStringList>{{"lt-proc", "-z", "/usr/share/a b/eng.bin"},
                                             {"apertium-tagger", "-z", "-g", "/x/eng.prob"},
                                             {"lt-proc", "-z", "-n", "/x/gen.bin"}}));

    for (const char* line : {"lt-proc x; rm -rf ~", "lt-proc $(whoami)", "lt-proc `id`", "lt-proc x > /tmp/out",
                             "lt-proc x && true", "lt-proc 'unclosed", "lt-proc x | | y", "lt-proc $HOME", ""}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ApertiumMode::parse(line, "-n"));
    }
}

TEST(ApertiumMode, NamesDirectionsAndCarriesMarkupCharactersThrough)
{
    EXPECT_EQ(ApertiumMode::directions("eng-spa"), std::make_pair(QString("eng"), QString("spa")));
    EXPECT_EQ(ApertiumMode::directions("spa-eng_US"), std::make_pair(QString("spa"), QString("eng_US")));
    EXPECT_FALSE(ApertiumMode::directions("eng-spa-tagger"));
    EXPECT_FALSE(ApertiumMode::directions("../eng-spa"));
    EXPECT_FALSE(ApertiumMode::directions("eng-spa\n"));

    const QString text = QStringLiteral("a [b] ^c$ d/e \\f <g> @h {i} ~j");
    const QByteArray stream = ApertiumMode::escape(text + QChar(0) + "k");
    EXPECT_FALSE(stream.contains('\0')); // a NUL inside the text would end the request early
    EXPECT_EQ(ApertiumMode::unescape(stream), text + "k");
}

class ApertiumTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(ApertiumMode::defaultFolder() + "/eng-spa.mode"))
            GTEST_SKIP() << "apertium-eng-spa is not installed (scripts/setup installs it)";
    }
    ApertiumTranslator translator;
};

TEST_F(ApertiumTranslatorTest, ListsInstalledPairsAndTranslatesThroughOneLivingPipeline)
{
    const QList<TranslationPair> pairs = translator.pairs();
    EXPECT_TRUE(pairs.contains(TranslationPair{"eng-spa", "eng", "spa"}));
    EXPECT_TRUE(pairs.contains(TranslationPair{"spa-eng", "spa", "eng"}));

    Task<QString> first = translator.translate("eng-spa", "The cat is black.");
    ASSERT_TRUE(waitUntilDone(first));
    EXPECT_EQ(first.result(), "El gato es negro.");

    // Several lines, markup characters and an empty request all come back whole.
    Task<QString> lines = translator.translate("eng-spa", "The house.\nThe [red] dog.");
    ASSERT_TRUE(waitUntilDone(lines));
    EXPECT_EQ(lines.result(), "La casa.\nEl [rojo] perro.");
    Task<QString> empty = translator.translate("eng-spa", "");
    ASSERT_TRUE(waitUntilDone(empty));
    EXPECT_EQ(empty.result(), "");
}

TEST_F(ApertiumTranslatorTest, CancelKillsTheTranslationAndTheNextRequestStartsAgain)
{
    Task<QString> warm = translator.translate("eng-spa", "Hello.");
    ASSERT_TRUE(waitUntilDone(warm));

    QString longText;
    for (int i = 0; i < 400; ++i)
        longText += "The cat is black and the house is big. ";
    Task<QString> cancelled = translator.translate("eng-spa", longText);
    cancelled.cancel();
    ASSERT_TRUE(waitUntilDone(cancelled, 2000));
    EXPECT_THROW(cancelled.result(), TaskCancelled);

    Task<QString> next = translator.translate("eng-spa", "The cat is black.");
    ASSERT_TRUE(waitUntilDone(next));
    EXPECT_EQ(next.result(), "El gato es negro.");
}

TEST(ApertiumTranslator, RefusesPairsThatAreNotInstalledAndModesThatAreNotPlainPipelines)
{
    QTemporaryDir modes;
    QFile bad(modes.filePath("eng-xxx.mode"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("lt-proc x; touch " + modes.filePath("ran").toUtf8() + "\n");
    bad.close();
    ApertiumTranslator translator(modes.path());
    EXPECT_EQ(translator.pairs(), (QList<TranslationPair>{{"eng-xxx", "eng", "xxx"}}));

    struct Case {
        QString pair;
        QString message;
    };
    for (const Case& c : {Case{"eng-spa", "The language pair eng-spa is not installed."},
                          Case{"../modes/eng-xxx", "The language pair ../modes/eng-xxx is not installed."},
                          Case{"eng-xxx", "The installed language pair eng-xxx cannot be run."}}) {
        Task<QString> task = translator.translate(c.pair, "Hello");
        ASSERT_TRUE(waitUntilDone(task));
        try {
            task.result();
            ADD_FAILURE() << "no error";
        } catch (const KelvError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    EXPECT_FALSE(QFile::exists(modes.filePath("ran")));
}

} // namespace
