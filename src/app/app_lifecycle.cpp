#include "app/app_lifecycle.h"

#include "app/app_controls.h"
#include "capture/quelno_demo_mode.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSessionManager>
#include <QTimer>

QPointer<AppControls> AppLifecycle::model;
std::function<void()> AppLifecycle::quitApplication = [] { QCoreApplication::quit(); };

namespace {

bool canProceed(const AppControls& m)
{
    return !m.recording() && !m.busy() && !m.exporting() && m.countdown() == 0 && m.scrollCount() == 0;
}

} // namespace

void AppLifecycle::finishLaunching()
{
    QuelnoDemoMode::shared().start();
}

bool AppLifecycle::terminationReply()
{
    if (!model)
        return true;
    if (canProceed(*model))
        return true;
    model->setError(QStringLiteral("Finish your active capture or export before quitting so it can be saved."));
    model->showMainWindow();
    return false;
}

void AppLifecycle::requestQuit()
{
    if (terminationReply())
        quitApplication();
}

void AppLifecycle::quitFromMenu()
{
    if (model && model->recording()) {
        model->setError(QStringLiteral("Stop your recording before quitting so the files can be saved."));
        model->showMainWindow();
        return;
    }
    requestQuit();
}

void AppLifecycle::reopen()
{
    if (model)
        model->showMainWindow();
}

void AppLifecycle::commitData(QSessionManager& manager)
{
    if (terminationReply())
        return;
    if (manager.allowsInteraction()) {
        manager.cancel();
        manager.release();
    }
}

void AppLifecycle::stopThenQuit()
{
    if (!model || (!model->recording() && model->countdown() == 0)) {
        quitApplication();
        return;
    }
    // Quit once the recording is saved, or after the timeout if stopping hangs.
    auto* watcher = new QTimer(QCoreApplication::instance());
    QObject::connect(watcher, &QTimer::timeout, watcher, [watcher, started = QDeadlineTimer(stopTimeoutMs)] {
        if (!model || (!model->recording() && !model->busy()) || started.hasExpired()) {
            watcher->deleteLater();
            quitApplication();
        }
    });
    watcher->start(50);
    if (model->recording())
        model->stopRecording();
    else
        model->cancelRecordingSetup();
}
