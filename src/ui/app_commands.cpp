#include "ui/app_commands.h"

#include "ui/review_link.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* addItem(QMenu& menu, const QString& title, std::function<void()> call, const QKeySequence& keys = {})
{
    QAction* action = menu.addAction(title, &menu, [call] {
        if (call)
            call();
    });
    action->setShortcut(keys);
    return action;
}

} // namespace

namespace AppCommands {

void install(QMenuBar& menuBar, const Actions& actions)
{
    QMenu* file = menuBar.addMenu(QStringLiteral("&File"));
    addItem(*file, QStringLiteral("New screenshot"), actions.newScreenshot, QKeySequence(Qt::CTRL | Qt::Key_N));
    addItem(*file, QStringLiteral("New recording"), actions.newRecording,
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    file->addSeparator();
    addItem(*file, QStringLiteral("Settings…"), actions.openSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    file->addSeparator();
    QAction* quit = addItem(*file, QStringLiteral("Quit Kelvoran"), actions.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);

    QMenu* help = menuBar.addMenu(QStringLiteral("&Help"));
    addItem(*help, QStringLiteral("Kelvoran Help"), actions.openHelp);
    if (actions.checkForUpdates)
        addItem(*help, QStringLiteral("Check for Updates…"), actions.checkForUpdates);
    help->addSeparator();
    help->addAction(ReviewLink::title(), help, [] { ReviewLink::open(); });
}

} // namespace AppCommands
