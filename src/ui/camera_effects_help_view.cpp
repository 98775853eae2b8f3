#include "ui/camera_effects_help_view.h"

#include "ui/capture_panel.h"
#include "widgets/palette_icon.h"
#include "widgets/sheet_text.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTimerEvent>
#include <QVBoxLayout>

CameraEffectsHelpView::CameraEffectsHelpView(CapturePanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    using SheetText::Style;
    setFixedWidth(390);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    auto* symbol = new QLabel;
    symbol->setPixmap(PaletteIcon::inked(QStringLiteral("web.camera")).pixmap(18, 18));
    heading->addWidget(symbol);
    heading->addWidget(SheetText::label(QStringLiteral("Camera effects"), Style::headline, false), 1);
    column->addLayout(heading);
    camera_ = SheetText::label({}, Style::body, true);
    camera_->setObjectName(QStringLiteral("effectsCamera"));
    column->addWidget(camera_);
    status_ = SheetText::label({}, Style::body, false);
    status_->setObjectName(QStringLiteral("effectsStatus"));
    column->addWidget(status_);
    // Linux has no system-wide camera effects and no menu to switch them on.
    column->addWidget(SheetText::label(
        QStringLiteral("Linux has no system menu of camera effects. Effects that the camera applies itself are kept."),
        Style::body, false));
    column->addWidget(SheetText::label(QStringLiteral("Effects are recorded into the camera video. Exposure, focus "
                                                      "and other webcam settings may require a camera control app."),
                                       Style::caption, true));
    refresh();
}

void CameraEffectsHelpView::refresh()
{
    const std::optional<CaptureDevice> camera = panel_.effectsCamera();
    camera_->setText(camera ? camera->localizedName : QStringLiteral("Camera unavailable"));
    status_->setVisible(camera.has_value());
    status_->setText(QStringLiteral("Linux offers no portrait background blur for cameras. Kelvoran does not yet "
                                    "provide its own background blur."));
}

void CameraEffectsHelpView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    if (!timer_)
        timer_ = startTimer(1000);
}

void CameraEffectsHelpView::hideEvent(QHideEvent* event)
{
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
    QWidget::hideEvent(event);
}

void CameraEffectsHelpView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer_)
        refresh();
    else
        QWidget::timerEvent(event);
}
