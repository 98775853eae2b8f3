#pragma once

#include <QIcon>
#include <QString>

class AppControls;
class AppLifecycle;
class QMenu;

// What the tray item shows, read from the model each time.
struct TrayState {
    int countdown = 0;
    bool recording = false;
    bool paused = false;
    double elapsed = 0;
    int scrollCount = 0;

    static TrayState of(const AppControls& model);
};

// The tray item's menu and label. Most tray hosts show no text beside the icon, so the
// recording time goes into the tooltip and the state into the icon.
namespace TrayMenu {

// Fills the menu for the state, top to bottom. Items call the model (and Quit the lifecycle)
// when there is one; none is ever disabled, the model's operations decide whether they apply.
void fill(QMenu& menu, const TrayState& state, AppControls* model, AppLifecycle* lifecycle = nullptr);

// "Recording · 01:23" or "Paused · 01:23" while recording, the countdown number during a
// countdown, otherwise "Kelvoran".
QString toolTip(const TrayState& state);
// A record or pause symbol while recording, the countdown number during a countdown,
// otherwise the application icon at 22 × 22.
QIcon icon(const TrayState& state);

} // namespace TrayMenu
