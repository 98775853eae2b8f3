#include "app/app_commands.h"

#include "app/app_lifecycle.h"
#include "app/app_controls.h"
#include "app/quelno_updater.h"
#include "app/review_link.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

template <typename Call>
QAction* addItem(QMenu& menu, const QString& title, AppControls* model, Call call, const QKeySequence& keys = {})
{
    QPointer<AppControls> guarded(model);
    QAction* action = menu.addAction(title, &menu, [guarded, call] {
        if (guarded)
            call(*guarded);
    });
    action->setShortcut(keys);
    return action;
}

} // namespace

namespace AppCommands {

void install(QMenuBar& menuBar, AppControls* model, AppLifecycle& lifecycle, QuelnoUpdater* updater)
{
    QMenu* file = menuBar.addMenu(QStringLiteral("&File"));
    addItem(
        *file, QStringLiteral("New screenshot"), model,
        [](AppControls& m) { m.takeScreenshot(std::nullopt, false, false); }, QKeySequence(Qt::CTRL | Qt::Key_N));
    addItem(
        *file, QStringLiteral("New recording"), model, [](AppControls& m) { m.startRecording(); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    file->addSeparator();
    addItem(
        *file, QStringLiteral("Settings…"), model, [](AppControls& m) { m.openSettings(); },
        QKeySequence(Qt::CTRL | Qt::Key_Comma));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quit Kelvoran"), file, [&lifecycle] { lifecycle.requestQuit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);

    QMenu* help = menuBar.addMenu(QStringLiteral("&Help"));
    addItem(*help, QStringLiteral("Kelvoran Help"), model, [](AppControls& m) { m.openHelp(); });
    if (updater) {
        QPointer<QuelnoUpdater> guarded(updater);
        help->addAction(QStringLiteral("Check for Updates…"), help, [guarded] {
            if (guarded)
                guarded->checkForUpdates();
        });
    }
    help->addSeparator();
    help->addAction(ReviewLink::title(), help, [] { ReviewLink::open(); });
}

} // namespace AppCommands
