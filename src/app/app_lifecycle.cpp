#include "app/app_lifecycle.h"

#include "app/app_controls.h"
#include "capture/quelno_demo_mode.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSessionManager>
#include <QTimer>

namespace {

bool canProceed(const AppControls& m)
{
    return !m.recording() && !m.busy() && !m.exporting() && m.countdown() == 0 && m.scrollCount() == 0;
}

} // namespace

AppLifecycle::AppLifecycle(AppControls* model, Quit quit) : model_(model), quit_(std::move(quit))
{
    // Qt's quit closes the windows first, and is dropped when one refuses its close or when
    // it comes before exec() (a signal read in the start's own wait). Once the check agreed,
    // or stopThenQuit's wait is over, nothing may keep Kelvoran running: exit() leaves every
    // event loop, and one started before the main loop has ended returns at once.
    if (!quit_)
        quit_ = [] {
            QCoreApplication::quit();
            QCoreApplication::exit(0);
        };
}

void AppLifecycle::finishLaunching()
{
    QuelnoDemoMode::shared().start();
}

bool AppLifecycle::terminationReply()
{
    if (!model_)
        return true;
    if (canProceed(*model_))
        return true;
    model_->setError(QStringLiteral("Finish your active capture or export before quitting so it can be saved."));
    model_->showMainWindow();
    return false;
}

void AppLifecycle::requestQuit()
{
    if (terminationReply())
        quit_();
}

void AppLifecycle::quitFromMenu()
{
    if (model_ && model_->recording()) {
        model_->setError(QStringLiteral("Stop your recording before quitting so the files can be saved."));
        model_->showMainWindow();
        return;
    }
    requestQuit();
}

void AppLifecycle::reopen()
{
    if (model_)
        model_->showMainWindow();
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
    if (!model_ || (!model_->recording() && model_->countdown() == 0 && model_->scrollCount() == 0)) {
        quit_();
        return;
    }
    // Quit once the recording or the scrolling screenshot is saved, or after the timeout if
    // saving hangs. A scroll frame still being added is waited for; a page that cannot be
    // saved is asked for once only.
    auto* watcher = new QTimer(QCoreApplication::instance());
    QObject::connect(watcher, &QTimer::timeout, watcher,
                     [model = model_, quit = quit_, watcher, started = QDeadlineTimer(stopTimeoutMs),
                      pageAsked = false]() mutable {
                         if (model && !started.hasExpired()) {
                             if (model->recording() || model->busy())
                                 return;
                             if (model->scrollCount() > 0 && !pageAsked) {
                                 pageAsked = true;
                                 model->saveScrollingScreenshotBeforeQuit();
                                 return;
                             }
                         }
                         watcher->deleteLater();
                         quit();
                     });
    watcher->start(50);
    if (model_->recording())
        model_->stopRecording();
    else if (model_->countdown() != 0)
        model_->cancelRecordingSetup();
}
