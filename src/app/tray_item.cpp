#include "app/tray_item.h"

#include "app/app_controls.h"
#include "app/app_lifecycle.h"
#include "app/tray_menu.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayItem::TrayItem(AppControls* model, AppLifecycle& lifecycle, QObject* parent)
    : QObject(parent), model_(model), lifecycle_(lifecycle), menu_(new QMenu)
{
    connect(menu_, &QMenu::aboutToShow, this, &TrayItem::rebuildMenu);
    rebuildMenu();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    icon_ = new QSystemTrayIcon(this);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            lifecycle_.reopen();
    });
    if (model_)
        connect(model_, &AppControls::stateChanged, this, &TrayItem::updateLabel);
    updateLabel();
    icon_->show();
}

TrayItem::~TrayItem()
{
    delete menu_;
}

void TrayItem::rebuildMenu()
{
    TrayMenu::fill(*menu_, model_ ? TrayState::of(*model_) : TrayState{}, model_, &lifecycle_);
}

void TrayItem::updateLabel()
{
    const TrayState state = model_ ? TrayState::of(*model_) : TrayState{};
    icon_->setIcon(TrayMenu::icon(state));
    icon_->setToolTip(TrayMenu::toolTip(state));
}
