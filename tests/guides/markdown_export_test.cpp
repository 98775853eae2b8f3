#include "fake_guide_file_asker.h"
#include "guide_fixtures.h"
#include "guides/step_guide.h"
#include "guides/step_guide_recorder.h"
#include "guides/step_marker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

StepGuide twoStepGuide()
{
    StepGuide guide;
    guide.title = QStringLiteral("Setup");
    guide.steps = {GuideFixtures::step(QStringLiteral("Open the *Settings* window."), {0.2, 0.3}),
                   GuideFixtures::step(QStringLiteral("Press [Save]."), {0.7, 0.8})};
    // None of these belong to the Markdown export.
    guide.author = QStringLiteral("Ana");
    guide.brandName = QStringLiteral("Kelvoran Labs");
    guide.introduction = QStringLiteral("Read this first.");
    guide.logoPNG = GuideFixtures::pngOf(20, 20);
    guide.createdAt = Timestamp(789000000);
    return guide;
}

TEST(MarkdownExport, TheExactText)
{
    StepGuide empty;
    empty.title = QStringLiteral("Nothing yet");
    EXPECT_EQ(empty.markdown(), "# Nothing yet\n\n");

    EXPECT_EQ(twoStepGuide().markdown(), "# Setup\n"
                                         "\n"
                                         "## Step 1\n"
                                         "\n"
                                         "Open the \\*Settings\\* window.\n"
                                         "\n"
                                         "![Step 1](step-1.png)\n"
                                         "\n"
                                         "## Step 2\n"
                                         "\n"
                                         "Press \\[Save\\].\n"
                                         "\n"
                                         "![Step 2](step-2.png)\n");
}

TEST(MarkdownExport, Escaping)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"*bold* [link] _em_ `code`", "\\*bold\\* \\[link\\] \\_em\\_ \\`code\\`"},
        {"a & b < c > d", "a &amp; b &lt; c &gt; d"},
        {"already &lt;escaped&gt;", "already &amp;lt;escaped&amp;gt;"},
        {"back\\slash", "back\\\\slash"},
        {"# not a heading ! (x) - y", "# not a heading ! (x) - y"},
        {"one\ntwo", "one two"},
        {"one\r\n# two", "one # two"},
        {"one\r- two", "one - two"},
        {"one\r\n\r\n```", "one  \\`\\`\\`"},
        {QStringLiteral("one\u2028two\u2029three"), "one two three"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepGuide::markdownEscaped(c.text), c.expected) << c.text.toStdString();

    StepGuide guide;
    guide.title = QStringLiteral("Line one\r\nline two\rthree\nfour");
    EXPECT_EQ(guide.markdown(), "# Line one line two three four\n\n");
}

class MarkdownExportCommand : public testing::Test {
protected:
    QTemporaryDir dir;
    FakeGuideFileAsker asker;
    StepGuideRecorder recorder{&asker};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        asker.folder = dir.path();
    }
};

TEST_F(MarkdownExportCommand, WritesTheFolderOfImagesAndText)
{
    StepGuide guide = twoStepGuide();
    for (int i = 3; i <= 12; ++i)
        guide.steps.append(GuideFixtures::step(QStringLiteral("Step number %1").arg(i), {0.1 * (i % 10), 0.5}));
    recorder.setGuide(guide);
    recorder.setProblem(QStringLiteral("An earlier problem."));

    recorder.exportMarkdown();
    EXPECT_EQ(asker.asked, QStringList{"Choose a folder. A new guide export folder will be created inside."});
    EXPECT_EQ(recorder.status(), "Markdown and numbered images exported.");
    EXPECT_EQ(recorder.problem(), "An earlier problem.");

    const QDir out(dir.filePath(QStringLiteral("Setup")));
    QStringList expectedFiles{QStringLiteral("Setup.md")};
    for (int n = 1; n <= 12; ++n)
        expectedFiles << QStringLiteral("step-%1.png").arg(n);
    expectedFiles.sort();
    QStringList files = out.entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, expectedFiles);

    const QString markdown = QString::fromUtf8(contents(out.filePath(QStringLiteral("Setup.md"))));
    EXPECT_EQ(markdown, guide.markdown());
    EXPECT_TRUE(markdown.contains("## Step 12\n\nStep number 12\n\n![Step 12](step-12.png)\n"));
    EXPECT_TRUE(markdown.endsWith("![Step 12](step-12.png)\n"));

    // Each image is the step with its pointer drawn.
    for (int n : {1, 10, 12}) {
        const QImage written(out.filePath(QStringLiteral("step-%1.png").arg(n)), "PNG");
        const auto expected = renderStepMarker(guide.steps[n - 1], n, guide.markerStyle());
        ASSERT_TRUE(expected);
        EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32), expected->convertToFormat(QImage::Format_ARGB32))
            << n;
    }
}

TEST_F(MarkdownExportCommand, FreeFolderNames)
{
    StepGuide guide = twoStepGuide();
    guide.title = QStringLiteral("Report: Q3/Q4");
    recorder.setGuide(guide);
    for (int i = 0; i < 3; ++i)
        recorder.exportMarkdown();
    for (const char* name : {"Report Q3 Q4", "Report Q3 Q4 (2)", "Report Q3 Q4 (3)"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromUtf8(name)) + "/Report Q3 Q4.md")) << name;

    // A file, not only a folder, takes the name.
    guide.title = QStringLiteral("Notes");
    recorder.setGuide(guide);
    QFile blocker(dir.filePath(QStringLiteral("Notes")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep me");
    blocker.close();
    recorder.exportMarkdown();
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("Notes"))), "keep me");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Notes (2)/Notes.md"))));
}

TEST_F(MarkdownExportCommand, ATitleThatSanitizesToNothing)
{
    StepGuide guide;
    guide.title = QStringLiteral(" ...*:: ");
    recorder.setGuide(guide);
    recorder.exportMarkdown();
    const QString md = dir.filePath(QStringLiteral("Untitled guide/Untitled guide.md"));
    ASSERT_TRUE(QFileInfo::exists(md));
    EXPECT_EQ(contents(md), "#  ...\\*:: \n\n");
}

TEST_F(MarkdownExportCommand, ACorruptStepStopsTheExport)
{
    StepGuide guide = twoStepGuide();
    guide.steps.append(GuideFixtures::step(QStringLiteral("three")));
    guide.steps.append(GuideFixtures::step(QStringLiteral("four")));
    guide.steps[2].imagePNG = QByteArray("no picture here");
    recorder.setGuide(guide);
    recorder.setStatus(QStringLiteral("Earlier status."));

    recorder.exportMarkdown();
    EXPECT_EQ(recorder.problem(), "Export failed. A step image could not be exported.");
    EXPECT_EQ(recorder.status(), "Earlier status.");
    QStringList files = QDir(dir.filePath(QStringLiteral("Setup"))).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{"step-1.png", "step-2.png"}));
}

TEST_F(MarkdownExportCommand, CancelAndFailures)
{
    recorder.setGuide(twoStepGuide());
    asker.folder.reset();
    recorder.exportMarkdown();
    EXPECT_EQ(asker.asked.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(recorder.status().isEmpty());
    EXPECT_TRUE(recorder.problem().isEmpty());

    asker.folder = dir.filePath(QStringLiteral("gone/away"));
    recorder.exportMarkdown();
    EXPECT_EQ(recorder.problem(),
              "Export failed. The folder “Setup” could not be created: No such file or directory.");
    EXPECT_TRUE(recorder.status().isEmpty());
}

} // namespace
