#include "app/kelvoran_app.h"

#include "app/app_commands.h"
#include "app/app_icon.h"
#include "app/app_lifecycle.h"
#include "app/app_model.h"
#include "app/hotkeys.h"
#include "app/instance_channel.h"
#include "app/launch_request.h"
#include "app/main_window_binding.h"
#include "app/main_window_tint.h"
#include "app/process_environment.h"
#include "app/recovery_sheet_binding.h"
#include "app/signal_quitter.h"
#include "app/tray_item.h"
#include "capture/capture_service.h"
#include "capture/pinned_screenshot.h"
#include "library/capture_folder_dialogs.h"
#include "library/library.h"
#include "model/kelv_error.h"
#include "recognition/intelligence_consent.h"
#include "platform/apertium/apertium_translator.h"
#include "platform/desktop_file_manager.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "platform/local_ai/local_ai_model.h"
#include "platform/settings_defaults.h"
#include "platform/tesseract/tesseract_recognizer.h"
#include "platform/x11/linux_media_access.h"
#include "platform/x11/x11_global_hotkeys.h"
#include "platform/x11/x11_screen_capture.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QSessionManager>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace {

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (display && *display) || (platform && *platform);
}

void printLine(const QString& text)
{
    std::fputs(qPrintable(text + u'\n'), stderr);
}

// The command line as QCoreApplication would give it, before there is one.
QStringList commandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Hands the request to a running Kelvoran. Returns the exit code when this process is done,
// or nothing when no instance answers and this process should become it.
std::optional<int> handOver(const QString& socketPath, const QString& request)
{
    const std::optional<QString> refusal = InstanceChannel::refusal(request);
    switch (InstanceChannel::forward(socketPath, request)) {
    case InstanceChannel::Forwarded::delivered:
        return 0;
    case InstanceChannel::Forwarded::refused:
        printLine(refusal.value_or(QStringLiteral("Kelvoran refused \"%1\".").arg(request)));
        return 2;
    case InstanceChannel::Forwarded::queued:
        // The instance refuses what this process would refuse, and performs the rest.
        if (refusal) {
            printLine(*refusal);
            return 2;
        }
        printLine(QStringLiteral("Kelvoran is busy. Your request is queued and runs when Kelvoran is free."));
        return 0;
    case InstanceChannel::Forwarded::busy:
        printLine(QStringLiteral("Kelvoran is busy and did not take your request. Try again in a moment."));
        return 1;
    case InstanceChannel::Forwarded::noInstance:
        return std::nullopt;
    }
    return std::nullopt;
}

// A launch without a request is a reopen: the main window comes back.
void performRequest(AppModel& model, AppLifecycle& lifecycle, const QString& request)
{
    if (request.isEmpty())
        lifecycle.reopen();
    else
        model.handleURL(request);
}

} // namespace

int runKelvoran(int argc, char** argv)
{
    if (!hasDisplay()) {
        std::fputs("Kelvoran needs an X11 display, and none is set (DISPLAY is empty).\n", stderr);
        return 1;
    }
    // A second process hands its request over before it builds anything.
    const QString request = launchRequest(commandLine(argc, argv));
    const QString socketPath = InstanceChannel::defaultSocketPath();
    if (const std::optional<int> exitCode = handOver(socketPath, request))
        return *exitCode;
    ensureProcessEnvironment(argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvoran"));
    QApplication::setOrganizationName(QStringLiteral("Kelvoran"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvoran"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvoran"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(kelvoranIcon());

    InstanceChannel channel(socketPath);
    if (QString problem; !channel.listen(&problem)) {
        // Another process became the instance first.
        if (const std::optional<int> exitCode = handOver(socketPath, request))
            return *exitCode;
        printLine(QStringLiteral("Kelvoran runs without taking requests from other programs: %1").arg(problem));
    }

    // Signals are read once the event loop runs, after everything below is connected.
    SignalQuitter quitter;
    SettingsDefaults defaults;

    std::unique_ptr<X11ScreenCapture> screen;
    try {
        screen = std::make_unique<X11ScreenCapture>();
    } catch (const KelvError& e) {
        printLine(e.message());
        return 1;
    }
    LinuxMediaAccess media;
    CaptureService capture(*screen, *screen, media, defaults);
    PinnedScreenshot::shared().setWindowVisibility(screen.get());
    const auto forgetScreen = qScopeGuard([] { PinnedScreenshot::shared().setWindowVisibility(nullptr); });
    // Read once the window is on its way: a large library takes a while.
    Library library(std::nullopt, defaults, std::nullopt, nullptr, Library::Loading::inBackground);
    // The scan's scratch memory (a large library's records, parsed and decoded on worker
    // threads) stays with the allocator unless handed back.
    QObject::connect(&library, &Library::loaded, [] { malloc_trim(0); });
    FfmpegTrackSalvager salvager;
    DesktopFileManager fileManager;
    TesseractRecognizer textReader;
    IntelligenceConsent consent(defaults);
    LocalAIModel languageModel(defaults);
    ApertiumTranslator translator;

    AppModel::Services services;
    services.library = &library;
    services.capture = &capture;
    AppModel model(defaults, services);

    AppLifecycle lifecycle(&model);
    QObject::connect(&quitter, &SignalQuitter::signalled, &model, [&lifecycle] { lifecycle.stopThenQuit(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &model,
                     [&lifecycle](QSessionManager& manager) { lifecycle.commitData(manager); });

    // Registered once the main window is first on screen.
    X11GlobalHotkeys grabber;
    Hotkeys hotkeys(&model, grabber, defaults);
    QObject::connect(&model, &AppModel::servicesActivated, &hotkeys, &Hotkeys::registerHotkeys);

    MainWindow window;
    CaptureFolderDialogs folderDialogs(&window);
    library.setFolderAsker(&folderDialogs);
    applyTint(window);
    AppCommands::install(*window.menuBar(), &model, lifecycle);
    bindMainWindow(model, window,
                   EditorServices{&textReader, &fileManager, TextToolServices{consent, languageModel, translator}});
    bindRecoverySheet(model, window, salvager, fileManager);
    window.show();
    library.loadInBackground();
    TrayItem tray(&model, lifecycle);

    lifecycle.finishLaunching();

    QObject::connect(&channel, &InstanceChannel::requestReceived, &model,
                     [&](const QString& forwarded) { performRequest(model, lifecycle, forwarded); });
    if (!request.isEmpty()) {
        if (const std::optional<QString> refusal = InstanceChannel::refusal(request))
            printLine(*refusal);
        else
            QTimer::singleShot(0, &model, [&, request] { performRequest(model, lifecycle, request); });
    }
    return app.exec();
}
