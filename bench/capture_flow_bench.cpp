// A screenshot into the library through the application model, as the URL capture runs it:
// the prescribed wait, the grab of a 1920 x 1080 display of its own Xvfb, the encoding and
// the save. Besides the time from trigger to stored record it reports the longest stretch
// the main thread did not serve its event loop (a 1 ms timer's largest gap), which the
// window would show as a freeze.
#include "app/app_model.h"
#include "capture/capture_service.h"
#include "library/library.h"
#include "platform/memory_defaults.h"
#include "platform/x11/linux_media_access.h"
#include "platform/x11/x11_screen_capture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Setup {
    QProcess server;
    QProcess player;
    QString display;
    std::unique_ptr<QApplication> app;
    QTemporaryDir folder;
    MemoryDefaults defaults;
    std::unique_ptr<X11ScreenCapture> screen;
    std::unique_ptr<LinuxMediaAccess> media;
    std::unique_ptr<CaptureService> capture;
    std::unique_ptr<Library> library;
    std::unique_ptr<AppModel> model;

    Setup()
    {
        server.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1920x1080x24"});
        QByteArray number;
        while (server.waitForStarted(10000) && !number.contains('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        display = ":" + QString::fromLatin1(number.trimmed());
        // Something on the screen that does not compress to nothing.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        player.setProcessEnvironment(env);
        player.start("ffplay", {"-loglevel", "quiet", "-noborder", "-left", "0", "-top", "0", "-f", "lavfi",
                                "testsrc2=size=1920x1080:rate=1"});
        player.waitForStarted(10000);
        QThread::sleep(2);
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        defaults.setString("captureTarget", "display");
        screen = std::make_unique<X11ScreenCapture>(display);
        media = std::make_unique<LinuxMediaAccess>();
        capture = std::make_unique<CaptureService>(*screen, *screen, *media, defaults);
        library = std::make_unique<Library>(folder.filePath("Captures"), defaults, folder.filePath("Legacy"));
        AppModel::Services services;
        services.library = library.get();
        services.capture = capture.get();
        model = std::make_unique<AppModel>(defaults, services);
    }
    ~Setup()
    {
        model.reset();
        library.reset();
        capture.reset();
        screen.reset();
        player.terminate();
        player.waitForFinished(5000);
        server.terminate();
        server.waitForFinished(5000);
    }
};

void LibraryScreenshot(benchmark::State& state)
{
    static Setup setup;
    AppModel& model = *setup.model;
    std::vector<qint64> stalls;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer tick;
        QElapsedTimer sinceTick;
        qint64 stall = 0;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceTick.restart());
            if (!model.busy())
                loop.quit();
        });
        const QUuid before = model.selection();
        QElapsedTimer total;
        total.start();
        sinceTick.start();
        tick.start(1);
        model.takeScreenshot(QStringLiteral("library"));
        loop.exec();
        state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
        if (model.selection() == before || !model.error().isNull())
            state.SkipWithError("the screenshot was not stored");
        stalls.push_back(stall);
    }
    // On a busy machine the scheduler alone can add tens of milliseconds to one round.
    std::sort(stalls.begin(), stalls.end());
    if (!stalls.empty()) {
        state.counters["median_stall_ms"] = double(stalls[stalls.size() / 2]);
        state.counters["longest_stall_ms"] = double(stalls.back());
    }
}

} // namespace

BENCHMARK(LibraryScreenshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9)->Repetitions(1);
