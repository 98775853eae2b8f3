// A step picture as large as the open check lets through also exports, in every form,
// whatever was read before it.
#include "guide_recorder_fixture.h"
#include "support/event_wait.h"
#include "support/large_pictures.h"

#include <QImageReader>

#include <cstdio>
#include <cstdlib>

namespace {

// 5,800 x 5,800 pixels take 134.6 MB, just past Qt's own limit of 128 MiB; the open check
// lets through up to 40 million pixels. The check runs in a process of its own, in which
// nothing read a picture before, so no earlier reading can have raised the limit.
TEST_F(GuideRecorderTest, AStepAsLargeAsOpensAlsoExports)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto openAndExport = [&] {
        StepGuide guide = titled(QStringLiteral("Large"), 0);
        guide.steps.append(GuideStep(QStringLiteral("Look at the whole screen."),
                                     LargePictures::encoded(LargePictures::page(QSize(5800, 5800)), "png"),
                                     QPointF(0.5, 0.5)));
        writeGuide(path(QStringLiteral("Large.kelvguide")), guide);
        recorder->open(path(QStringLiteral("Large.kelvguide")));
        QStringList problems;
        if (!recorder->problem().isEmpty() || recorder->guide().steps.size() != 1)
            problems << QStringLiteral("open: ") + recorder->problem();

        asker.folder = dir.path();
        const struct {
            QString file;
            std::function<void()> run;
            QString status;
        } exports[] = {
            {{}, [&] { recorder->exportMarkdown(); }, QStringLiteral("Markdown and numbered images exported.")},
            {path(QStringLiteral("Large.pdf")), [&] { recorder->exportPDF(); }, QStringLiteral("PDF exported: 1 steps.")},
            {path(QStringLiteral("Large.html")), [&] { recorder->exportHTML(); }, QStringLiteral("HTML guide exported.")},
        };
        for (const auto& e : exports) {
            asker.file = e.file;
            recorder->setStatus(QString());
            e.run();
            if (!waitUntil([&] { return recorder->status() == e.status || !recorder->problem().isEmpty(); }, 240000))
                problems << QStringLiteral("no end: ") + e.status;
            if (!recorder->problem().isEmpty())
                problems << recorder->problem();
        }
        // The picture is exported whole, with its pointer.
        if (QImageReader(dir.filePath(QStringLiteral("Large/step-1.png"))).size() != QSize(5800, 5800))
            problems << QStringLiteral("the step's picture is not whole");
        for (const char* name : {"Large.pdf", "Large.html"}) {
            if (QFileInfo(path(QString::fromLatin1(name))).size() < 10000)
                problems << QStringLiteral("%1 is missing").arg(QString::fromLatin1(name));
        }
        std::fprintf(stderr, "%s", qPrintable(problems.join(QStringLiteral(" | "))));
        std::_Exit(problems.isEmpty() ? 0 : 1);
    };
    EXPECT_EXIT(openAndExport(), testing::ExitedWithCode(0), "");
}

} // namespace
