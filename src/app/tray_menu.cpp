#include "app/tray_menu.h"

#include "app/app_controls.h"
#include "app/app_icon.h"
#include "app/app_lifecycle.h"
#include "model/camera_layout.h"
#include "model/timeline.h"
#include "ui/review_link.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

constexpr int iconSize = 22;

// Runs `call` on the model when it still exists.
template <typename Call>
void addItem(QMenu& menu, const QString& title, AppControls* model, Call call)
{
    QPointer<AppControls> guarded(model);
    menu.addAction(title, &menu, [guarded, call] {
        if (guarded)
            call(*guarded);
    });
}

void addTextLine(QMenu& menu, const QString& text)
{
    // A line to read, not to choose.
    menu.addAction(text)->setEnabled(false);
}

QString recordingLine(const TrayState& state)
{
    return (state.paused ? QStringLiteral("Paused") : QStringLiteral("Recording")) + QStringLiteral(" · ")
           + Timeline::label(state.elapsed);
}

void fillRecording(QMenu& menu, const TrayState& state, AppControls* model)
{
    addTextLine(menu, recordingLine(state));
    addItem(menu, state.paused ? QStringLiteral("Resume") : QStringLiteral("Pause"), model,
            [](AppControls& m) { m.togglePause(); });
    addItem(menu, QStringLiteral("Stop recording"), model, [](AppControls& m) { m.stopRecording(); });
    QMenu* layouts = menu.addMenu(QStringLiteral("Layout"));
    for (const CameraLayout& layout : CameraLayout::allCases())
        addItem(*layouts, layout.title(), model, [layout](AppControls& m) { m.switchLayout(layout); });
}

void fillCapture(QMenu& menu, const TrayState& state, AppControls* model)
{
    addItem(menu, QStringLiteral("Capture screenshot"), model,
            [](AppControls& m) { m.takeScreenshot(std::nullopt, false, false); });
    addItem(menu, QStringLiteral("Screenshot to clipboard"), model,
            [](AppControls& m) { m.takeScreenshot(QStringLiteral("clipboard"), false, false); });
    addItem(menu, QStringLiteral("Capture last region"), model,
            [](AppControls& m) { m.takeScreenshot(std::nullopt, true, false); });
    addItem(menu, QStringLiteral("Start recording"), model, [](AppControls& m) { m.startRecording(); });
    menu.addSeparator();
    if (state.scrollCount < 1) {
        addItem(menu, QStringLiteral("Scrolling screenshot"), model,
                [](AppControls& m) { m.takeScreenshot(std::nullopt, false, true); });
    } else {
        addItem(menu, QStringLiteral("Add scroll frame"), model, [](AppControls& m) { m.addScrollFrame(); });
        addItem(menu, QStringLiteral("Finish scrolling screenshot"), model,
                [](AppControls& m) { m.finishScrollingScreenshot(); });
    }
}

QPixmap symbol(const TrayState& state)
{
    QPixmap pixmap(iconSize * 2, iconSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 1, iconSize - 2, iconSize - 2);
    if (state.recording) {
        p.setPen(Qt::NoPen);
        p.setBrush(state.paused ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x3B, 0x30));
        p.drawEllipse(circle);
        p.setBrush(Qt::white);
        if (state.paused) {
            p.drawRect(QRectF(7, 6, 2.5, 10));
            p.drawRect(QRectF(12.5, 6, 2.5, 10));
        } else {
            p.drawEllipse(circle.center(), 4.5, 4.5);
        }
    } else {
        QFont font = p.font();
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0xFF, 0x65, 0x4F));
        p.drawText(QRectF(0, 0, iconSize, iconSize), Qt::AlignCenter, QString::number(state.countdown));
    }
    return pixmap;
}

} // namespace

TrayState TrayState::of(const AppControls& model)
{
    return TrayState{model.countdown(), model.recording(), model.paused(), model.elapsed(), model.scrollCount()};
}

namespace TrayMenu {

void fill(QMenu& menu, const TrayState& state, AppControls* model, AppLifecycle* lifecycle)
{
    // Submenus are children of the menu that clear() leaves behind.
    for (QMenu* submenu : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    menu.clear();
    if (state.countdown >= 1)
        addTextLine(menu, QStringLiteral("Recording starts in %1…").arg(state.countdown));
    if (state.recording)
        fillRecording(menu, state, model);
    else
        fillCapture(menu, state, model);
    menu.addSeparator();
    addItem(menu, QStringLiteral("Open Kelvoran"), model, [](AppControls& m) { m.showMainWindow(); });
    menu.addAction(ReviewLink::title(), &menu, [] { ReviewLink::open(); });
    addItem(menu, QStringLiteral("Settings…"), model, [](AppControls& m) { m.openSettings(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Quit Kelvoran"), &menu, [lifecycle] {
        if (lifecycle)
            lifecycle->quitFromMenu();
    });
}

QString toolTip(const TrayState& state)
{
    if (state.recording)
        return recordingLine(state);
    if (state.countdown >= 1)
        return QString::number(state.countdown);
    return QStringLiteral("Kelvoran");
}

QIcon icon(const TrayState& state)
{
    if (state.recording || state.countdown >= 1)
        return QIcon(symbol(state));
    static const QIcon menuBarIcon(kelvoranIcon().pixmap(iconSize, iconSize));
    return menuBarIcon;
}

} // namespace TrayMenu
