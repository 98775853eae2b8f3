// A quit during a guide export, as the signal handler asks for it or as the application's
// quit ends the event loops: the export stops at its next piece, its command waits for it and
// reports no success, and nothing it writes is left half-written.
#include "fake_guide_file_asker.h"
#include "guide_fixtures.h"
#include "guides/step_guide_recorder.h"
#include "platform/quit_request.h"
#include "platform/worker_pool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>

namespace {

const QByteArray before("the file as it was before");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every thread of the pieces pool, where the steps are drawn, held until `gate` opens: the
// quit then comes before any step is made, however loaded the machine.
void holdPiecesPool(const std::shared_future<void>& gate)
{
    const int threads = piecesPool().maxThreadCount();
    auto running = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < threads; ++i)
        piecesPool().start([gate, running] {
            ++*running;
            gate.wait();
        });
    const QDeadlineTimer deadline(60000);
    while (*running < threads && !deadline.hasExpired())
        QThread::msleep(1);
}

// What is wrong with the folder after the export stopped; empty when nothing.
using Check = std::function<QString(const QTemporaryDir&, const StepGuide&)>;

QString unchangedFile(const QTemporaryDir& dir, const QString& name)
{
    if (QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) != QStringList{name})
        return QStringLiteral("a file was left beside the destination");
    return contents(dir.filePath(name)) == before ? QString() : QStringLiteral("the destination changed");
}

QString wholeFilesOnly(const QTemporaryDir& dir, const StepGuide& guide)
{
    const QDir folder(dir.filePath(guide.fileName()));
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (name == guide.fileName() + QStringLiteral(".md")) {
            if (contents(folder.filePath(name)) != guide.markdown().toUtf8())
                return QStringLiteral("the Markdown file is not whole");
            return QStringLiteral("the export went on to its end");
        }
        if (!name.startsWith(QStringLiteral("step-")) || !name.endsWith(QStringLiteral(".png")))
            return QStringLiteral("%1 was left in the export folder").arg(name);
        if (QImageReader(folder.filePath(name)).read().size() != QSize(200, 150))
            return QStringLiteral("%1 is not whole").arg(name);
    }
    return {};
}

TEST(GuideExportQuit, AQuitStopsTheExportAndLeavesOnlyWholeFiles)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Export {
        const char* name;
        std::function<void(StepGuideRecorder&)> run;
        Check check;
    };
    const Export exports[] = {
        {"markdown", [](StepGuideRecorder& r) { r.exportMarkdown(); }, wholeFilesOnly},
        {"pdf", [](StepGuideRecorder& r) { r.exportPDF(); },
         [](const QTemporaryDir& dir, const StepGuide&) { return unchangedFile(dir, QStringLiteral("out.pdf")); }},
        {"html", [](StepGuideRecorder& r) { r.exportHTML(); },
         [](const QTemporaryDir& dir, const StepGuide&) { return unchangedFile(dir, QStringLiteral("out.html")); }},
    };
    struct Quit {
        const char* name;
        std::function<void()> ask;
    };
    const Quit quits[] = {
        // What the signal handler does at once; its byte waits for the event loop.
        {"signal", [] { requestQuit(); }},
        // Every event loop of the main thread ends.
        {"application", [] { QCoreApplication::exit(0); }},
    };
    for (const Export& e : exports) {
        for (const Quit& quit : quits) {
            SCOPED_TRACE(std::string(e.name) + ", " + quit.name);
            const auto quitDuringExport = [&] {
                QTemporaryDir dir;
                FakeGuideFileAsker asker;
                asker.folder = dir.path();
                asker.file = dir.filePath(QStringLiteral("out.") + (QByteArray(e.name) == "pdf" ? "pdf" : "html"));
                if (QByteArray(e.name) != "markdown") {
                    QFile old(*asker.file);
                    if (!old.open(QIODevice::WriteOnly) || old.write(before) != before.size())
                        std::_Exit(2);
                }
                StepGuide guide;
                guide.title = QStringLiteral("Quit");
                for (int i = 1; i <= 4; ++i)
                    guide.steps.append(GuideFixtures::step(QStringLiteral("Press %1").arg(i), {0.3, 0.4}, 200, 150));
                StepGuideRecorder recorder(&asker);
                recorder.setGuide(guide);

                std::promise<void> open;
                holdPiecesPool(open.get_future().share());
                bool asked = false;
                QTimer turn;
                turn.callOnTimeout([&] {
                    if (asked)
                        return;
                    asked = true;
                    quit.ask();
                    open.set_value();
                });
                turn.start(0);
                e.run(recorder);
                turn.stop();

                QString problem;
                if (!asked)
                    problem = QStringLiteral("the export ended before the quit");
                else if (!recorder.status().isEmpty())
                    problem = QStringLiteral("reported as done: ") + recorder.status();
                else if (recorder.problem().isEmpty())
                    problem = QStringLiteral("no problem reported");
                else
                    problem = e.check(dir, guide);
                std::fputs(qPrintable(problem), stderr);
                std::_Exit(problem.isEmpty() ? 0 : 1);
            };
            EXPECT_EXIT(quitDuringExport(), testing::ExitedWithCode(0), "");
        }
    }
}

} // namespace
