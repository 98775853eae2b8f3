#include "fake_guide_file_asker.h"
#include "guide_fixtures.h"
#include "guides/guide_dates.h"
#include "guides/guide_html.h"
#include "guides/marked_steps.h"
#include "guides/step_guide_recorder.h"
#include "guides/step_marker.h"
#include "support/thrown_message.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QLocale us(QLocale::English, QLocale::UnitedStates);

const QString head = QStringLiteral(
    "<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width,initial-scale=1\"><title>");
const QString style = QStringLiteral(
    "</title>\n<style>body{font:16px/1.55 system-ui,sans-serif;color:#20232d;background:#f5f6fa;margin:0}article{max-width:900px;margin:32px auto;background:white;padding:40px;border-radius:16px}h1{font-size:32px;line-height:1.2}h2{font-size:18px;color:#5142ad}.meta{color:#646974}.logo{max-width:150px;max-height:64px}.step{border-top:1px solid #e4e6ed;padding:20px 0;break-inside:avoid}.step img{display:block;max-width:100%;height:auto;border:1px solid #e4e6ed;border-radius:8px}p{white-space:pre-wrap}@media(max-width:600px){article{margin:0;padding:20px;border-radius:0}}@media print{body{background:white}article{margin:0;padding:0;max-width:none}}</style>\n<article>");

// Noon UTC on 5 January 2026, a date in every time zone of the test machines.
const Timestamp january5 = Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));

QString markedBase64(const StepGuide& guide, int index)
{
    const auto marked = renderStepMarker(guide.steps[index], index + 1, guide.markerStyle());
    return QString::fromLatin1(stepPng(*marked).value().toBase64());
}

TEST(HtmlExport, AnEmptyGuide)
{
    StepGuide guide;
    guide.title = QStringLiteral("Plain");
    EXPECT_EQ(renderGuideHTML(guide, us), head + "Plain" + style
                                              + "<header><h1>Plain</h1><p class=meta></p><p></p></header></article></html>");
}

TEST(HtmlExport, ABrandedTwoStepGuide)
{
    StepGuide guide;
    guide.title = QStringLiteral("Fish & <Chips> \"menu\"");
    guide.author = QStringLiteral("Ana O'Neil");
    guide.brandName = QStringLiteral("Kelvoran <Labs>");
    guide.createdAt = january5;
    guide.introduction = QStringLiteral("Two lines:\nkept as they are.");
    guide.logoPNG = QByteArray("any bytes, labelled as PNG");
    guide.marker = GuideMarkerStyle{"E5322D", "square", 1.2};
    guide.steps = {GuideFixtures::step(QStringLiteral("Click \"Order\"\nthen wait"), {0.2, 0.3}),
                   GuideFixtures::step(QStringLiteral("Pay <now> & go"), {0.9, 0.1})};

    const QString title = QStringLiteral("Fish &amp; &lt;Chips&gt; &quot;menu&quot;");
    const QString expected =
        head + title + style + "<img class=logo alt=\"Kelvoran &lt;Labs&gt;\" src=\"data:image/png;base64,"
        + QString::fromLatin1(guide.logoPNG->toBase64()) + "\"><header><h1>" + title
        + "</h1><p class=meta>Kelvoran &lt;Labs&gt; \u00B7 Ana O'Neil \u00B7 Jan 5, 2026</p>"
          "<p>Two lines:\nkept as they are.</p></header>"
          "<section class=step id=step-1><h2>Step 1</h2><p>Click &quot;Order&quot;\nthen wait</p>"
          "<img alt=\"Screenshot for step 1\" src=\"data:image/png;base64,"
        + markedBase64(guide, 0)
        + "\"></section>\n"
          "<section class=step id=step-2><h2>Step 2</h2><p>Pay &lt;now&gt; &amp; go</p>"
          "<img alt=\"Screenshot for step 2\" src=\"data:image/png;base64,"
        + markedBase64(guide, 1) + "\"></section></article></html>";
    EXPECT_EQ(renderGuideHTML(guide, us), expected);
}

TEST(HtmlExport, LogoAndMetadataVariants)
{
    StepGuide guide;
    guide.logoPNG = QByteArray("x");
    EXPECT_TRUE(renderGuideHTML(guide, us).contains("<img class=logo alt=\"Guide logo\" src=\"data:image/png;base64,eA==\">"));
    guide.brandName = QString();
    EXPECT_TRUE(renderGuideHTML(guide, us).contains("<img class=logo alt=\"\" src="));

    const struct {
        std::optional<QString> brand, author;
        bool dated;
        std::optional<bool> showDate;
        QString meta;
    } cases[] = {
        {"Brand", "Ana", false, std::nullopt, "Brand \u00B7 Ana"},
        {"Brand", "Ana", true, std::nullopt, "Brand \u00B7 Ana \u00B7 Jan 5, 2026"},
        {"Brand", "Ana", true, false, "Brand \u00B7 Ana"},
        {"Brand", "Ana", true, true, "Brand \u00B7 Ana \u00B7 Jan 5, 2026"},
        {"", "Ana", true, std::nullopt, "Ana \u00B7 Jan 5, 2026"},
        {std::nullopt, std::nullopt, true, std::nullopt, "Jan 5, 2026"},
        {std::nullopt, "", false, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        StepGuide g;
        g.brandName = c.brand;
        g.author = c.author;
        if (c.dated)
            g.createdAt = january5;
        g.showDate = c.showDate;
        EXPECT_TRUE(renderGuideHTML(g, us).contains("<p class=meta>" + c.meta + "</p>")) << c.meta.toStdString();
    }
}

TEST(HtmlExport, AbbreviatedDates)
{
    EXPECT_EQ(GuideDates::abbreviated(QDate(2026, 1, 5), us), "Jan 5, 2026");
    EXPECT_EQ(GuideDates::abbreviated(QDate(2026, 11, 30), us), "Nov 30, 2026");
    const QString german = GuideDates::abbreviated(QDate(2026, 1, 5), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.startsWith("5.")) << german.toStdString();
    EXPECT_TRUE(german.contains("2026"));
    EXPECT_FALSE(german.contains("Montag"));
}

TEST(HtmlExport, StepNumbersRunWithoutPadding)
{
    StepGuide guide = GuideFixtures::guideWithSteps(11);
    const QString page = renderGuideHTML(guide, us);
    for (int n : {1, 2, 9, 10, 11})
        EXPECT_TRUE(page.contains(QStringLiteral("<section class=step id=step-%1><h2>Step %1</h2>").arg(n))) << n;
    EXPECT_FALSE(page.contains("step-01"));
    EXPECT_EQ(page.count("<section"), 11);
    EXPECT_EQ(page.count("</section>\n<section"), 10);
}

class HtmlExportCommand : public testing::Test {
protected:
    QTemporaryDir dir;
    FakeGuideFileAsker asker;
    StepGuideRecorder recorder{&asker};
};

TEST_F(HtmlExportCommand, WritesThePage)
{
    StepGuide guide = GuideFixtures::guideWithSteps(2);
    guide.title = QStringLiteral("Q3: review");
    recorder.setGuide(guide);
    asker.file = dir.filePath(QStringLiteral("out.html"));
    recorder.exportHTML();
    EXPECT_EQ(asker.asked, QStringList{"Q3 review.html|html"});
    EXPECT_EQ(recorder.status(), "HTML guide exported.");
    QFile file(*asker.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), renderGuideHTML(guide).toUtf8());
}

TEST_F(HtmlExportCommand, ACorruptStepWritesNothing)
{
    StepGuide guide = GuideFixtures::guideWithSteps(3);
    guide.steps[1].imagePNG = QByteArray("broken");
    recorder.setGuide(guide);
    asker.file = dir.filePath(QStringLiteral("out.html"));
    QFile existing(*asker.file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the earlier export");
    existing.close();

    recorder.exportHTML();
    EXPECT_EQ(recorder.problem(), "HTML export failed. A step image could not be exported.");
    EXPECT_TRUE(recorder.status().isEmpty());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "the earlier export");

    EXPECT_EQ(thrownMessage([&] { renderGuideHTML(guide); }), "A step image could not be exported.");
}

TEST_F(HtmlExportCommand, CancelAndWriteFailure)
{
    recorder.setGuide(GuideFixtures::guideWithSteps(1));
    recorder.exportHTML();
    EXPECT_EQ(asker.asked.size(), 1);
    EXPECT_TRUE(recorder.status().isEmpty());
    EXPECT_TRUE(recorder.problem().isEmpty());

    asker.file = dir.filePath(QStringLiteral("missing/out.html"));
    recorder.exportHTML();
    EXPECT_TRUE(recorder.problem().startsWith("HTML export failed. ")) << recorder.problem().toStdString();
    EXPECT_GT(recorder.problem().size(), QStringLiteral("HTML export failed. ").size() + 10);
    EXPECT_TRUE(recorder.status().isEmpty());
}

} // namespace
