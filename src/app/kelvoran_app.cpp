#include "app/kelvoran_app.h"

#include "app/app_icon.h"
#include "app/app_model.h"
#include "app/instance_channel.h"
#include "app/launch_request.h"
#include "app/main_window_binding.h"
#include "app/process_environment.h"
#include "app/signal_quitter.h"
#include "app/system_capture_backend.h"
#include "capture/capture_service.h"
#include "library/capture_folder_dialogs.h"
#include "library/library.h"
#include "platform/settings_defaults.h"
#include "platform/x11/linux_media_access.h"
#include "platform/x11/x11_screen_capture.h"
#include "model/kelv_error.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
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

// Hands the request to a running Kelvoran. Returns the exit code when this process is done,
// or nothing when it should run as the instance itself.
std::optional<int> forwardToRunningInstance(InstanceChannel& channel, const QString& request)
{
    QString problem;
    if (channel.listen(&problem))
        return std::nullopt;
    switch (InstanceChannel::forward(channel.socketPath(), request)) {
    case InstanceChannel::Forwarded::delivered:
        return 0;
    case InstanceChannel::Forwarded::refused:
        printLine(QStringLiteral("Kelvoran cannot open \"%1\": give a kelvoran: link or a recording package.").arg(request));
        return 2;
    case InstanceChannel::Forwarded::noInstance:
        printLine(QStringLiteral("Kelvoran runs without taking requests from other programs: %1").arg(problem));
        return std::nullopt;
    }
    return std::nullopt;
}

void performRequest(AppModel& model, const QString& request)
{
    if (request.isEmpty())
        model.showMainWindow();
    else
        model.handleURL(request);
}

void addTray(QApplication& app, AppModel& model, MainWindow& window)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    auto* tray = new QSystemTrayIcon(kelvoranIcon(), &app);
    tray->setToolTip(QStringLiteral("Kelvoran"));
    auto* menu = new QMenu(&window);
    // Rebuilt each time it opens: the scrolling items depend on the running capture.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &model, &app] {
        menu->clear();
        menu->addAction(QStringLiteral("Capture screenshot"), &model, [&model] { model.takeScreenshot(); });
        menu->addAction(QStringLiteral("Screenshot to clipboard"), &model,
                        [&model] { model.takeScreenshot(QStringLiteral("clipboard")); });
        menu->addAction(QStringLiteral("Capture last region"), &model,
                        [&model] { model.takeScreenshot(std::nullopt, true); });
        if (model.scrollCount() < 1) {
            menu->addAction(QStringLiteral("Scrolling screenshot"), &model,
                            [&model] { model.takeScreenshot(std::nullopt, false, true); });
        } else {
            menu->addAction(QStringLiteral("Add scroll frame"), &model, &AppModel::addScrollFrame);
            menu->addAction(QStringLiteral("Finish scrolling screenshot"), &model, &AppModel::finishScrollingScreenshot);
        }
        menu->addSeparator();
        menu->addAction(QStringLiteral("Open Kelvoran"), &model, &AppModel::showMainWindow);
        menu->addAction(QStringLiteral("Quit Kelvoran"), &app, &QApplication::quit);
    });
    tray->setContextMenu(menu);
    QObject::connect(tray, &QSystemTrayIcon::activated, &model, [&model](auto reason) {
        if (reason == QSystemTrayIcon::Trigger)
            model.showMainWindow();
    });
    tray->show();
}

} // namespace

int runKelvoran(int argc, char** argv)
{
    ensureProcessEnvironment(argv);
    if (!hasDisplay()) {
        std::fputs("Kelvoran needs an X11 display, and none is set (DISPLAY is empty).\n", stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvoran"));
    QApplication::setOrganizationName(QStringLiteral("Kelvoran"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvoran"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvoran"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(kelvoranIcon());

    const QString request = launchRequest(QCoreApplication::arguments());
    InstanceChannel channel;
    if (const std::optional<int> exitCode = forwardToRunningInstance(channel, request))
        return *exitCode;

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
    CaptureService captureService(*screen, *screen, media, defaults);
    SystemCaptureBackend capture(captureService, *screen, defaults);

    Library library(std::nullopt, defaults);

    AppModel::Services services;
    services.library = &library;
    services.capture = &capture;
    AppModel model(defaults, services);

    MainWindow window;
    CaptureFolderDialogs folderDialogs(&window);
    library.setFolderAsker(&folderDialogs);
    bindMainWindow(model, window);
    window.show();
    addTray(app, model, window);

    QObject::connect(&channel, &InstanceChannel::requestReceived, &model,
                     [&model](const QString& forwarded) { performRequest(model, forwarded); });
    if (!request.isEmpty()) {
        if (InstanceChannel::acceptsRequest(request))
            QTimer::singleShot(0, &model, [&model, request] { performRequest(model, request); });
        else
            printLine(QStringLiteral("Kelvoran cannot open \"%1\": give a kelvoran: link or a recording package.").arg(request));
    }
    return app.exec();
}
