#include "app/kelvoran_app.h"
#include "app/preview_services.h"

#include "app/app_icon.h"
#include "app/app_lifecycle.h"
#include "app/app_model.h"
#include "app/app_video_exports.h"
#include "app/content_state.h"
#include "app/guide_recording_flow.h"
#include "app/hotkeys.h"
#include "app/instance_channel.h"
#include "app/instance_hand_over.h"
#include "app/kelvoran_url.h"
#include "app/launch_request.h"
#include "app/lazy_media_services.h"
#include "app/library_page_binding.h"
#include "app/login_item.h"
#include "app/main_window_binding.h"
#include "app/media_loader.h"
#include "app/menu_bar_binding.h"
#include "app/overlay_recording_framing.h"
#include "app/pool_memory.h"
#include "app/process_environment.h"
#include "app/quelno_updater.h"
#include "app/recording_flow.h"
#include "app/recovery_sheet_binding.h"
#include "app/screenshot_flow.h"
#include "app/session_state_binding.h"
#include "app/settings_sheet_binding.h"
#include "app/signal_quitter.h"
#include "app/tray_item.h"
#include "capture/capture_service.h"
#include "capture/permission_checklist.h"
#include "capture/pinned_screenshot.h"
#include "capture/recorder.h"
#include "capture/recording_click_monitor.h"
#include "capture/recording_presets.h"
#include "guides/guide_accessibility.h"
#include "guides/guide_file_dialogs.h"
#include "guides/guide_input_monitor.h"
#include "guides/guide_recorder_panel.h"
#include "guides/step_guide_recorder.h"
#include "guides/step_guide_workspace_view.h"
#include "guides/video_guide_recording.h"
#include "library/capture_folder_dialogs.h"
#include "library/capture_text_index.h"
#include "library/library.h"
#include "model/kelv_error.h"
#include "platform/apertium/apertium_translator.h"
#include "platform/atspi/atspi_accessibility_tree.h"
#include "platform/desktop_accessibility_status.h"
#include "platform/desktop_file_manager.h"
#include "platform/local_ai/local_ai_model.h"
#include "platform/pocketsphinx/pocketsphinx_recognizer.h"
#include "platform/quit_request.h"
#include "platform/settings_defaults.h"
#include "platform/tesseract/tesseract_recognizer.h"
#include "platform/worker_pool.h"
#include "platform/x11/linux_access_probes.h"
#include "platform/x11/linux_media_access.h"
#include "platform/x11/x11_global_hotkeys.h"
#include "platform/x11/x11_key_presses.h"
#include "platform/x11/x11_pointer_clicks.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/x11_screen_stream.h"
#include "recognition/intelligence_consent.h"
#include "recognition/intelligence_tools.h"
#include "ui/capture_panel_view.h"
#include "ui/main_window.h"
#include "ui/main_window_tint.h"
#include "ui/session_state.h"
#include "video-editor/video_exports.h"
#include "video/on_device_transcriber.h"
#include "widgets/secondary_text.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace {

using InstanceHandOver::printLine;

// A launch without a request is a reopen: the main window comes back.
void performRequest(AppModel& model, AppLifecycle& lifecycle, const QString& request)
{
    if (request.isEmpty())
        lifecycle.reopen();
    else
        model.handleURL(request);
}

// Whether `request` asks for a screenshot (and nothing that needs the windows first).
bool asksForScreenshot(const QString& request)
{
    const std::optional<KelvoranUrl> url = KelvoranUrl::parse(request);
    return url && url->host == QStringLiteral("capture") && !InstanceChannel::refusal(request);
}

} // namespace

int runKelvoran(int argc, char** argv, std::optional<std::chrono::steady_clock::time_point> launched)
{
    const auto started = launched.value_or(std::chrono::steady_clock::now());
    if (!InstanceHandOver::hasDisplay()) {
        std::fputs("Kelvoran needs an X11 display, and none is set (DISPLAY is empty).\n", stderr);
        return 1;
    }
    // A second process hands its request over before it builds anything.
    const QString request = launchRequest(InstanceHandOver::commandLine(argc, argv));
    const QString socketPath = InstanceChannel::defaultSocketPath();
    if (const std::optional<int> exitCode = InstanceHandOver::handOver(socketPath, request))
        return *exitCode;
    ensureProcessEnvironment(argv);
    // Until the library has loaded, large blocks get mappings of their own, handed back when
    // freed. Left to itself, glibc raises this threshold after the first large free, and a
    // big library's parsing temporaries then stay in thread arenas it never trims.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    QApplication app(argc, argv);
    // Our pools' threads end before the application, once everything made after this has
    // gone (and stopped its work): what Qt caches per thread for drawing, such as font
    // engines, is freed as a thread ends and needs the application still there.
    struct PoolThreadsEnd {
        ~PoolThreadsEnd()
        {
            workerPool().waitForDone();
            longWorkPool().waitForDone();
            piecesPool().waitForDone();
        }
    } poolThreadsEnd;
    QApplication::setApplicationName(QStringLiteral("Kelvoran"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORAN_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Kelvoran"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvoran"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvoran"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(kelvoranIcon());
    SecondaryText::follow(app);

    // Signals are read once the event loop runs, after everything below is connected. Caught
    // from before the socket appears: whoever sees the socket may already ask us to quit.
    SignalQuitter quitter;
    // However Kelvoran quits, long work that reads the flag stops instead of being waited for.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { requestQuit(); });

    InstanceChannel channel(socketPath);
    if (QString problem; !channel.listen(&problem)) {
        // Another process became the instance first.
        if (const std::optional<int> exitCode = InstanceHandOver::handOver(socketPath, request))
            return *exitCode;
        printLine(QStringLiteral("Kelvoran runs without taking requests from other programs: %1").arg(problem));
    }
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
    // threads) stays with the allocator unless handed back. From then on large blocks are
    // kept for reuse, as glibc would once warmed up: each save in a large library copies
    // its list and rewrites its records, and fresh pages for those would slow every save.
    constexpr int keptForReuse = 32 * 1024 * 1024, givenBackOnFree = 128 * 1024;
    QObject::connect(&library, &Library::loaded, [] {
        malloc_trim(0);
        mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, keptForReuse);
    });
    // FFmpeg and the libraries it brings load on a thread of their own once started below;
    // its services wait for them on first use.
    MediaLoader mediaLoader;
    LazyMediaServices mediaServices(mediaLoader);
    TrackSalvager& salvager = mediaServices.salvager();
    TesseractRecognizer recognizer;
    CaptureTextIndex textIndex(recognizer);
    // While captures come in, large free blocks stay with the allocator for the next save
    // (see above). Once things settle, blocks freed from then on shrink their pool at once,
    // and the worker threads' pools, where a capture's encoding and decoding buffers went,
    // give back their free tops (glibc's trim never reaches them); the text reader's engines
    // go when its idle workers end. Later still the free pages left inside the pools go
    // back, and with them the shared memory kept for the next screen grab.
    QTimer settled, memoryReturn;
    settled.setSingleShot(true);
    settled.setInterval(5000);
    memoryReturn.setSingleShot(true);
    memoryReturn.setInterval(40000);
    const auto shrinkPools = [] {
        shrinkPoolArenas({&workerPool(), &longWorkPool(), &piecesPool(), QThreadPool::globalInstance()});
    };
    QObject::connect(&settled, &QTimer::timeout, [shrinkPools] {
        mallopt(M_TRIM_THRESHOLD, givenBackOnFree);
        shrinkPools();
    });
    QObject::connect(&memoryReturn, &QTimer::timeout, [&screen, shrinkPools] {
        screen->releaseSpareMemory();
        malloc_trim(0);
        // Pools left by threads that have ended since go to the threads made now.
        shrinkPools();
    });
    const auto busy = [&] {
        mallopt(M_TRIM_THRESHOLD, keptForReuse);
        settled.stop();
        memoryReturn.stop();
    };
    const auto idle = [&] {
        settled.start();
        memoryReturn.start();
    };
    QObject::connect(&library, &Library::projectsChanged, &memoryReturn, [&] {
        if (!textIndex.busy()) {
            busy();
            idle();
        }
    });
    QObject::connect(&textIndex, &CaptureTextIndex::busyChanged, &memoryReturn, [&] {
        textIndex.busy() ? busy() : idle();
    });
    IntelligenceConsent consent(defaults);
    LocalAIModel languageModel(defaults);
    ApertiumTranslator translator;

    AppModel::Services services;
    services.library = &library;
    services.capture = &capture;
    AppModel model(defaults, services);
    DesktopFileManager fileManager(QDBusConnection::sessionBus(),
                                   [&model](const QString& message) { model.setError(message); });

    // Step guides. The guide watches presses of its own: a second start of one watcher
    // would end the video's click track.
    AtspiAccessibilityTree accessibilityTree;
    X11KeyPresses keyPresses;
    X11PointerClicks guideClicks;
    RecordingClickMonitor guideClickMonitor(guideClicks, *screen);
    GuideInputMonitor guideTyping(accessibilityTree, keyPresses, *screen);
    GuideFileDialogs guideDialogs;
    DesktopAccessibilityStatus accessibilityStatus;
    GuideAccessibility guideAccessibility(accessibilityStatus, &guideDialogs);
    StepGuideRecorder guides(&guideDialogs, StepGuideServices{defaults, languageModel, guideAccessibility});
    guides.setRecordingServices(
        {guideClickMonitor, guideTyping, [&capture](CaptureSource source) { return capture.screenshot(source); },
         &recognizer, [&guides, &screen]() -> std::unique_ptr<QObject> {
             auto panel = std::make_unique<GuideRecorderPanel>(guides, screen.get());
             panel->present();
             return panel;
         }});
    GuideRecordingFlow guideFlow(model, guides);
    model.setGuideActions(&guideFlow);
    VideoGuideRecording videoGuide(guides);

    X11ScreenStreams screenStreams;
    X11PointerClicks pointerClicks;
    DeviceCapture& devices = mediaServices.devices();
    TrackFiles& trackFiles = mediaServices.trackFiles();
    VideoFrames& videoFrames = mediaServices.videoFrames();
    RecordingFlow::Services recordingServices;
    recordingServices.capture = &capture;
    recordingServices.devices = &devices;
    recordingServices.frames = &videoFrames;
    recordingServices.makeRecorder = [&] {
        return std::make_unique<Recorder>(
            RecorderServices{capture, screenStreams, *screen, devices, trackFiles, pointerClicks, {}});
    };
    recordingServices.makeFraming = [&](const CaptureSource& source, CaptureFormat format) {
        const ShareableContent content = capture.shareableContent();
        return std::make_unique<OverlayRecordingFraming>(model, *screen, screen.get(), content, source, format,
                                                         QSystemTrayIcon::isSystemTrayAvailable(), &videoGuide);
    };
    recordingServices.guides = &guides;
    recordingServices.trayIcon = QSystemTrayIcon::isSystemTrayAvailable();
    RecordingFlow recordings(model, recordingServices);
    model.setRecordingActions(&recordings);

    AppLifecycle lifecycle(&model);
    // A screenshot asked for at the start is taken before any window is built or shown; its
    // wait for the screen counts from the start, so loading the program overlaps it.
    const bool screenshotFirst = asksForScreenshot(request);
    if (screenshotFirst) {
        model.screenshots().setQuietSince(started);
        performRequest(model, lifecycle, request);
    }
    // Loaded alongside, FFmpeg would take the cores the grab and its picture need.
    if (screenshotFirst && model.busy()) {
        QObject::connect(&model, &AppModel::busyChanged, &model, [&model, &mediaLoader] {
            if (!model.busy())
                mediaLoader.start();
        });
    } else {
        mediaLoader.start();
    }
    QObject::connect(&quitter, &SignalQuitter::signalled, &model, [&lifecycle] { lifecycle.stopThenQuit(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &model,
                     [&lifecycle](QSessionManager& manager) { lifecycle.commitData(manager); });

    // Every list the library publishes from its read on drops the entries of captures gone or
    // changed. Until the read arrives the list is empty, and a read that failed leaves it so:
    // pruning against either would throw away every entry.
    bool libraryRead = false;
    const auto loadLibrary = [&] {
        libraryRead = true;
        library.loadInBackground();
        QObject::connect(&library, &Library::projectsChanged, &textIndex, [&] {
            if (!library.loading())
                textIndex.prune(std::nullopt, library);
        });
    };
    // A screenshot asked for at the start that goes to the library is saved before the
    // windows are built: built meanwhile, they would hold the grab past its wait and take the
    // cores the picture is encoded on. Its record waits for the library's read, begun first.
    // Requests from other programs meanwhile wait their turn. One for the editor or the
    // clipboard is shown in the windows, so they are built during its wait.
    QStringList waitingRequests;
    if (screenshotFirst && model.busy() && model.screenshots().destination() == CaptureDestination::library) {
        loadLibrary();
        QEventLoop untilSaved;
        QObject::connect(&model, &AppModel::busyChanged, &untilSaved, [&] {
            if (!model.busy())
                untilSaved.quit();
        });
        QObject::connect(&channel, &InstanceChannel::requestReceived, &untilSaved,
                         [&](const QString& forwarded) { waitingRequests.append(forwarded); });
        untilSaved.exec();
        // Told to quit meanwhile: the screenshot's file is still written whole and the next
        // scan lists it. Its grab or its write may still run on the pool, holding the model
        // and the screen: they end before anything here goes.
        if (model.busy() || quitRequested()) {
            workerPool().waitForDone();
            return 0;
        }
    }

    // Registered once the main window is first on screen.
    X11GlobalHotkeys grabber;
    Hotkeys hotkeys(&model, grabber, defaults);
    QObject::connect(&model, &AppModel::servicesActivated, &hotkeys, &Hotkeys::registerHotkeys);

    RecordingPresets presets(defaults);
    // What the views of the main window show of the model.
    SessionState session;
    bindSessionState(model, session);
    // The preview composes after every edit from the same files: their probes are kept. Made
    // before the window, so they outlive the editor's player.
    PreviewServices preview(mediaServices.probe());
    MainWindow window;
    CaptureFolderDialogs folderDialogs(&window);
    library.setFolderAsker(&folderDialogs);
    applyTint(window);
    MediaReaders& mediaReaders = mediaServices.readers();
    EditorServices editorServices;
    editorServices.recognizer = &recognizer;
    editorServices.fileManager = &fileManager;
    editorServices.textTools.emplace(TextToolServices{consent, languageModel, translator});
    editorServices.videoFrames = &videoFrames;
    editorServices.mediaReaders = &mediaReaders;
    // The captions panel transcribes recorded speech on this computer.
    PocketsphinxRecognizer speech;
    OnDeviceTranscriber transcriber(speech, mediaReaders);
    editorServices.transcriber = &transcriber;
    editorServices.mediaProbe = &preview.probe();
    editorServices.audioOutput = &preview.audio();
    // Exports belong to the application, not to the editor: leaving the editor while one runs
    // still delivers the file.
    AppVideoExports videoExports(model, {mediaServices.probe(), mediaReaders, mediaServices.movies(), mediaServices.gifs()});
    // Exports cut short by a crash or a kill left their temporary files beside their
    // destinations: they go now.
    videoExports.exports().removeLeftovers();
    editorServices.videoExports = &videoExports.exports();
    // "Edit step guide" opens the guide a recording was made with; the recorder says why not.
    editorServices.openLinkedGuide = [&guides](const QByteArray& bookmark) -> std::optional<QString> {
        if (guides.openLinkedGuide(bookmark))
            return std::nullopt;
        return guides.problem();
    };
    ContentState& content = bindMainWindow(model, window, editorServices);
    CapturePanel::Devices panelDevices;
    panelDevices.list = [&capture](MediaType type) { return capture.devices(type); };
    panelDevices.systemDefault = [&devices](MediaType type) { return devices.defaultDevice(type); };
    auto* capturePage = new CapturePanelView(defaults, session, panelDevices, presets, [&languageModel] {
        return IntelligenceTools::availabilityMessage(languageModel);
    });
    capturePage->panel().setConsent(consent);
    window.setPage(QStringLiteral("capture"), capturePage);
    content.setGuides(&guides);
    window.setPage(
        QStringLiteral("guides"),
        new StepGuideWorkspace(
            guides,
            {consent, [&languageModel] { return IntelligenceTools::availabilityMessage(languageModel); }},
            [&model] { model.startStepGuideRecording(false); }, [&model] { model.startStepGuideRecording(true); }));
    bindLibraryPage(model, window, content, &textIndex, fileManager);
    bindRecoverySheet(model, window, salvager, fileManager);
    LoginItem loginItem;
    SettingsView::Services settingsServices;
    settingsServices.hotkeys = hotkeys.registration();
    settingsServices.login = loginSwitch(loginItem);
    LinuxAccessProbes accessProbes;
    PermissionChecklist checklist(accessProbes);
    settingsServices.checklist = &checklist;
    QuelnoUpdater updater(defaults, QuelnoUpdater::buildConfiguration());
    updater.setModel(&model);
    bindMenuBar(*window.menuBar(), &model, lifecycle, &updater);
    settingsServices.updater = &updater;
    settingsServices.intelligenceNote = [&languageModel] {
        return IntelligenceTools::availabilityMessage(languageModel);
    };
    bindSettingsSheets(model, session, window, settingsServices);
    bindHelpSheet(model, window);
    if (screenshotFirst && model.busy()) {
        // The main window comes once the screenshot is taken, as after any capture.
        QObject::connect(
            &model, &AppModel::busyChanged, &window,
            [&model, &window] {
                if (!model.busy() && !window.isVisible())
                    window.show();
            },
            Qt::SingleShotConnection);
    } else {
        window.show();
    }
    if (!libraryRead)
        loadLibrary();
    TrayItem tray(&model, lifecycle);

    lifecycle.finishLaunching();
    // Test runs never reach the network.
    if (!qEnvironmentVariableIsSet("KELVORAN_TEST"))
        updater.configure(QUrl(QuelnoUpdater::buildOrigin()));

    QObject::connect(&channel, &InstanceChannel::requestReceived, &model,
                     [&](const QString& forwarded) { performRequest(model, lifecycle, forwarded); });
    for (const QString& forwarded : std::as_const(waitingRequests))
        QTimer::singleShot(0, &model, [&, forwarded] { performRequest(model, lifecycle, forwarded); });
    if (!request.isEmpty() && !screenshotFirst) {
        if (const std::optional<QString> refusal = InstanceChannel::refusal(request))
            printLine(*refusal);
        else
            QTimer::singleShot(0, &model, [&, request] { performRequest(model, lifecycle, request); });
    }
    // A quit read before this point left the loops it met, and exec() would forget it: asked
    // again once the loop runs, after what is already queued (a cleanup's last step).
    if (quitRequested())
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const int exitCode = app.exec();
    // What the windows still read (a preview frame, thumbnails, an export) is never shown now:
    // it stops at once rather than holding up the exit.
    mediaServices.abandonReading();
    return exitCode;
}
