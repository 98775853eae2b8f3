#include "app/kelvoran_app.h"

#include "app/app_icon.h"
#include "app/app_lifecycle.h"
#include "app/instance_channel.h"
#include "app/launch_request.h"
#include "app/process_environment.h"
#include "app/signal_quitter.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>

namespace {

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (display && *display) || (platform && *platform);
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
    QString problem;
    if (!channel.listen(&problem)) {
        switch (InstanceChannel::forward(channel.socketPath(), request)) {
        case InstanceChannel::Forwarded::delivered:
            return 0;
        case InstanceChannel::Forwarded::refused:
            std::fprintf(stderr, "Kelvoran cannot open \"%s\": give a kelvoran: link or a recording package.\n",
                         qPrintable(request));
            return 2;
        case InstanceChannel::Forwarded::noInstance:
            std::fprintf(stderr, "Kelvoran runs without taking requests from other programs: %s\n", qPrintable(problem));
            break;
        }
    }

    SignalQuitter quitter;
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, &AppLifecycle::commitData);

    MainWindow window;
    window.show();

    QSystemTrayIcon* tray = nullptr;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray = new QSystemTrayIcon(kelvoranIcon(), &app);
        tray->setToolTip(QStringLiteral("Kelvoran"));
        auto* menu = new QMenu(&window);
        menu->addAction(QStringLiteral("Show Kelvoran"), &window, &MainWindow::showAndRaise);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Quit Kelvoran"), &app, &QApplication::quit);
        tray->setContextMenu(menu);
        QObject::connect(tray, &QSystemTrayIcon::activated, &window, [&window](auto reason) {
            if (reason == QSystemTrayIcon::Trigger)
                window.showAndRaise();
        });
        tray->show();
    }

    AppLifecycle::finishLaunching();

    QObject::connect(&channel, &InstanceChannel::requestReceived, &window, &MainWindow::showAndRaise);
    return app.exec();
}
