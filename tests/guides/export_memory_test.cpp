// Exports of guides with large steps: the steps are drawn one after another, so an export of
// several such steps holds about what it holds for one, whatever the number of cores.
#include "fake_guide_file_asker.h"
#include "guides/step_guide_recorder.h"
#include "platform/worker_pool.h"
#include "support/large_pictures.h"
#include "support/process_memory.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

TEST(ExportMemory, SeveralLargeStepsHoldAboutWhatOneHolds)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory, which this measures";
#endif
    // As many threads as a desktop has at least, so the steps could all be drawn at once;
    // the pool as it was for the tests after this one.
    struct PoolThreads {
        int before = piecesPool().maxThreadCount();
        PoolThreads() { piecesPool().setMaxThreadCount(std::max(before, 4)); }
        ~PoolThreads() { piecesPool().setMaxThreadCount(before); }
    } poolThreads;
    const QSize size(9000, 9000);
    const qint64 decodedBytes = qint64(size.width()) * size.height() * 4;
    const QByteArray picture = LargePictures::solidPng(size, QColor(40, 120, 200));

    struct Export {
        const char* name;
        std::function<void(StepGuideRecorder&)> run;
        QString done;
    };
    // The HTML export makes its steps as the Markdown export does.
    const Export exports[] = {
        {"pdf", [](StepGuideRecorder& r) { r.exportPDF(); }, QStringLiteral("PDF exported: %1 steps.")},
        {"markdown", [](StepGuideRecorder& r) { r.exportMarkdown(); },
         QStringLiteral("Markdown and numbered images exported.")},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        qint64 held[2] = {};
        const int counts[2] = {1, 2};
        for (int k = 0; k < 2; ++k) {
            QTemporaryDir dir;
            FakeGuideFileAsker asker;
            asker.folder = dir.path();
            asker.file = dir.filePath(QStringLiteral("out"));
            StepGuide guide;
            guide.title = QStringLiteral("Large");
            for (int i = 0; i < counts[k]; ++i)
                guide.steps.append(GuideStep(QStringLiteral("Look at step %1.").arg(i + 1), picture, {0.3, 0.3}));
            StepGuideRecorder recorder(&asker);
            recorder.setGuide(guide);
            held[k] = ProcessMemory::heldWhile([&] { e.run(recorder); });
            ASSERT_GE(held[k], 0) << "the peak resident size cannot be reset here";
            ASSERT_EQ(recorder.problem(), QString());
            ASSERT_EQ(recorder.status(), e.done.contains(QLatin1String("%1")) ? e.done.arg(counts[k]) : e.done);
        }
        std::printf("%s: %lld MB held at most for one step, %lld MB for two; the picture %lld MB\n", e.name,
                    held[0] >> 20, held[1] >> 20, decodedBytes >> 20);
        EXPECT_LT(held[1], held[0] + decodedBytes / 2);
    }
}

} // namespace
