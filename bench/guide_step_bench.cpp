// One click to one saved guide step, as the recorder runs it on the main thread: the grab of
// a 1920 x 1080 display area through the capture service, the scale to 1600 pixels, the PNG,
// the new step and the whole guide file written again, for a guide of 20 steps. Needs an
// X11 display (bench/guide_step_speed.sh starts one and times the peers beside it).
#include "capture/capture_service.h"
#include "capture/recording_click_monitor.h"
#include "guides/guide_accessibility.h"
#include "guides/guide_file.h"
#include "guides/guide_input_monitor.h"
#include "guides/step_guide_recorder.h"
#include "model/json_codec.h"
#include "platform/accessibility_status.h"
#include "platform/language_model.h"
#include "platform/atspi/atspi_accessibility_tree.h"
#include "platform/memory_defaults.h"
#include "platform/x11/linux_media_access.h"
#include "platform/x11/x11_key_presses.h"
#include "platform/x11/x11_pointer_clicks.h"
#include "platform/x11/x11_screen_capture.h"
#include "recognition/intelligence_consent.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int guideSteps = 20;

class Trusted final : public AccessibilityStatus {
public:
    bool isEnabled() override { return true; }
    bool enable() override { return true; }
};

class NoModel final : public LanguageModel {
public:
    LanguageModelAvailability availability() const override { return LanguageModelAvailability::available; }
    Task<LanguageModelAvailability> checkAvailability() override { co_return availability(); }
    Task<QString> respond(QString, QString) override { co_return QString(); }
};

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

StepGuide guideOf(int steps)
{
    QImage picture(1600, 900, QImage::Format_RGB32);
    picture.fill(QColor(232, 236, 242));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    StepGuide guide;
    guide.title = QStringLiteral("Bench");
    for (int i = 0; i < steps; ++i)
        guide.steps.append(GuideStep(QStringLiteral("Click Option %1.").arg(i + 1), png, QPointF(0.5, 0.5)));
    return guide;
}

void ClickToSavedStep(benchmark::State& state)
{
    X11ScreenCapture screen;
    LinuxMediaAccess media;
    MemoryDefaults defaults;
    defaults.setBool(IntelligenceConsent::key, false);
    CaptureService capture(screen, screen, media, defaults);
    AtspiAccessibilityTree tree;
    X11KeyPresses keys;
    X11PointerClicks clicks;
    RecordingClickMonitor clickMonitor(clicks, screen);
    GuideInputMonitor typing(tree, keys, screen);
    Trusted trusted;
    GuideAccessibility accessibility(trusted, nullptr);
    NoModel model;
    StepGuideRecorder recorder(nullptr, StepGuideServices{defaults, model, accessibility});
    recorder.setRecordingServices(
        {clickMonitor, typing, [&capture](CaptureSource source) { return capture.screenshot(source); }, nullptr, {}});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.kelvguide"));
    const StepGuide start = guideOf(guideSteps);
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(Json::encode(start, Json::Compact));
    }
    recorder.open(path);
    const CaptureSource source = capture.makeSource(capture.shareableContent(), std::nullopt, std::nullopt);
    recorder.beginRecording(source, false);
    if (!recorder.recording()) {
        state.SkipWithError(recorder.problem().toUtf8().constData());
        return;
    }
    GuideActionContext click;
    click.label = QStringLiteral("Option 7");
    for (auto _ : state) {
        state.PauseTiming();
        recorder.setGuide(start);
        state.ResumeTiming();
        recorder.handleAction(click, source);
        if (!waitUntil([&] { return recorder.pendingActions() == 0; }, 10000) ||
            recorder.guide().steps.size() != guideSteps + 1) {
            state.SkipWithError("The step was not captured.");
            break;
        }
    }
    recorder.finishRecording();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("ClickToSavedStep/1920x1080/20steps", ClickToSavedStep)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
