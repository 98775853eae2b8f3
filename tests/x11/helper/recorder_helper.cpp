// Records the whole screen of DISPLAY into a package folder with its recovery checkpoint
// until it is killed, printing the recorded seconds as it goes. With "sound" after the
// folder it records the default microphone and the computer's sound too.
#include "capture/capture_service.h"
#include "capture/device_monitor.h"
#include "capture/recorder.h"
#include "platform/awaitables.h"
#include "platform/ffmpeg/ffmpeg_device_capture.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/memory_defaults.h"
#include "platform/media_access.h"
#include "platform/x11/x11_pointer_clicks.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/x11_screen_stream.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

class NoMediaAccess : public MediaAccess {
public:
    QList<CaptureDevice> devices(MediaType) override { return {}; }
    AuthorizationStatus authorizationStatus(MediaType) override { return AuthorizationStatus::authorized; }
    bool requestAccess(MediaType) override { return true; }
};

Task<void> record(Recorder& recorder, CaptureService& service, X11ScreenCapture& screen, DeviceCapture& devices,
                  QString folder, bool sound)
{
    const CaptureSource source = service.makeSource(screen.shareableContent(), std::nullopt, std::nullopt);
    CaptureProject project(QStringLiteral("Killed"), QStringLiteral("video"), source.size.width(), source.size.height());
    try {
        const std::optional<QString> microphone = sound ? std::optional(QString()) : std::nullopt;
        // As in the program, the microphone's preview runs while the recorder starts: a
        // sound server may hold a new stream's first sound back while nothing else reads it.
        std::unique_ptr<DeviceMonitor> preview;
        if (sound) {
            preview = std::make_unique<DeviceMonitor>(devices);
            auto heard = std::make_shared<std::atomic<bool>>(false);
            preview->onLevel = [heard](double) { *heard = true; };
            const std::optional<QString> noCamera;
            Task<void> previewing = preview->start(noCamera, microphone);
            co_await previewing;
            while (!*heard)
                co_await sleepFor(std::chrono::milliseconds(10));
        }
        co_await recorder.start(source, folder, std::nullopt, microphone, sound, project);
        if (preview)
            co_await preview->stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        QCoreApplication::exit(1);
        co_return;
    }
    for (;;) {
        co_await sleepFor(std::chrono::milliseconds(100));
        std::printf("elapsed %.3f\n", co_await recorder.elapsed());
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && !(argc == 3 && qstrcmp(argv[2], "sound") == 0))
        return 2;
    X11ScreenCapture screen;
    X11ScreenStreams streams;
    X11PointerClicks clicks;
    FfmpegDeviceCapture devices;
    FfmpegTrackFiles files;
    NoMediaAccess media;
    MemoryDefaults defaults;
    CaptureService service(screen, screen, media, defaults);
    Recorder recorder(RecorderServices{service, streams, screen, devices, files, clicks, {}});
    const Task<void> running =
        record(recorder, service, screen, devices, QString::fromLocal8Bit(argv[1]), argc == 3);
    return app.exec();
}
