// The guide exports draw and encode their steps off the main thread. The main thread runs
// its event loop meanwhile, so the window repaints; what reaches it during an export, such
// as the next step of a recording, does not change the guide being exported.
#include "fake_guide_file_asker.h"
#include "guide_fixtures.h"
#include "guides/step_guide_recorder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST(GuideExportWait, TheEventLoopRunsWhileTheGuideAsItWasIsExported)
{
    // Pictures large enough that drawing and encoding them takes a while.
    StepGuide guide;
    guide.title = QStringLiteral("Printer");
    for (int i = 1; i <= 6; ++i)
        guide.steps.append(GuideFixtures::step(QStringLiteral("Press button %1").arg(i), {0.3, 0.4}, 1600, 1000));

    struct Case {
        const char* name;
        std::function<void(StepGuideRecorder&)> run;
        // Whether the written export holds the six steps as they were, and nothing later.
        std::function<bool(const QTemporaryDir&)> holdsTheGuideAsItWas;
    };
    const QList<Case> cases{
        {"pdf", [](StepGuideRecorder& r) { r.exportPDF(); },
         [](const QTemporaryDir& dir) {
             const QString text = pdfText(dir.filePath("out.pdf"));
             return text.contains("Step 6: Press button 6") && !text.contains("Step 7") && !text.contains("renamed");
         }},
        {"html", [](StepGuideRecorder& r) { r.exportHTML(); },
         [](const QTemporaryDir& dir) {
             const QString page = QString::fromUtf8(contents(dir.filePath("out.html")));
             return page.count("<section") == 6 && page.contains("<p>Press button 1</p>") && !page.contains("renamed");
         }},
        {"markdown", [](StepGuideRecorder& r) { r.exportMarkdown(); },
         [&guide](const QTemporaryDir& dir) {
             const QDir out(dir.filePath("Printer"));
             return contents(out.filePath("Printer.md")) == guide.markdown().toUtf8()
                    && out.entryList({"*.png"}, QDir::Files).size() == 6;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        FakeGuideFileAsker asker;
        asker.folder = dir.path();
        asker.file = dir.filePath(QStringLiteral("out.") + (QString(c.name) == "pdf" ? "pdf" : "html"));
        StepGuideRecorder recorder(&asker);
        recorder.setGuide(guide);

        int turns = 0;
        QTimer loop;
        loop.callOnTimeout([&] {
            if (++turns > 1)
                return;
            // A recording's next step and an edit arrive while the export runs.
            StepGuide changed = recorder.guide();
            changed.steps[0].instruction = QStringLiteral("renamed");
            changed.steps.append(GuideFixtures::step(QStringLiteral("Press button 7")));
            recorder.setGuide(changed);
        });
        loop.start(0);
        c.run(recorder);
        loop.stop();

        EXPECT_GT(turns, 0) << "the event loop stood still during the export";
        EXPECT_TRUE(recorder.problem().isEmpty()) << recorder.problem().toStdString();
        EXPECT_FALSE(recorder.status().isEmpty());
        EXPECT_TRUE(c.holdsTheGuideAsItWas(dir));
        EXPECT_EQ(recorder.guide().steps.size(), 7) << "the change made meanwhile is kept";
    }
}

} // namespace
