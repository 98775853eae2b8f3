#include "capture/recording_overlay_windows.h"

#include "capture/framing_controls_panel.h"
#include "capture/quelno_demo_mode.h"
#include "capture/recording_boundary_panel.h"
#include "capture/recording_overlay.h"
#include "platform/window_visibility.h"

#include <QApplication>
#include <QPointer>

RecordingOverlayWindows::RecordingOverlayWindows(RecordingOverlay& overlay, QWidget* controls,
                                                 WindowVisibility* windows, QuelnoDemoMode* demo)
    : windows_(windows), boundary_(new RecordingBoundaryPanel(&overlay)), controls_(new FramingControlsPanel(controls))
{
    if (demo) {
        for (QWidget* panel : {static_cast<QWidget*>(boundary_), static_cast<QWidget*>(controls_)}) {
            panel->winId(); // the window must exist to be marked
            demo->apply(panel->windowHandle());
        }
    }
    const QPointer<RecordingOverlay> weak(&overlay);
    controls_->cancelSetup = [weak] {
        if (weak && weak->preparing())
            weak->cancel();
    };
    controls_->resize(440, overlay.source().isWindow() ? 214 : 120);
    controls_->show();
    keepEverywhere(controls_);
}

RecordingOverlayWindows::~RecordingOverlayWindows()
{
    close();
}

void RecordingOverlayWindows::keepEverywhere(QWidget* window)
{
    if (windows_)
        windows_->showOnAllDesktops(std::uint32_t(window->winId()));
}

void RecordingOverlayWindows::showBoundary(const QRectF& frame, bool acceptsMouse)
{
    if (!boundary_)
        return;
    const bool first = !boundary_->isVisible();
    boundary_->place(frame, acceptsMouse);
    if (first)
        keepEverywhere(boundary_);
}

void RecordingOverlayWindows::hideBoundary()
{
    if (boundary_)
        boundary_->hide();
}

QRectF RecordingOverlayWindows::controlsFrame() const
{
    return controls_ ? QRectF(controls_->geometry()) : QRectF();
}

QSizeF RecordingOverlayWindows::controlsFittingSize() const
{
    return controls_ ? QSizeF(controls_->sizeHint()) : QSizeF();
}

void RecordingOverlayWindows::setControlsFrame(const QRectF& frame)
{
    if (controls_)
        controls_->setGeometry(frame.toAlignedRect());
}

// The follow loop raises the controls several times a second; an open menu or list (the
// camera layouts, the formats) would be buried under them.
void RecordingOverlayWindows::raiseControls()
{
    if (controls_ && !controlsHidden_ && !QApplication::activePopupWidget())
        controls_->raise();
}

void RecordingOverlayWindows::setControlsHidden(bool hidden)
{
    if (!controls_ || hidden == controlsHidden_)
        return;
    controlsHidden_ = hidden;
    controls_->setVisible(!hidden);
    if (!hidden)
        keepEverywhere(controls_);
}

void RecordingOverlayWindows::close()
{
    // Hidden at once: until it is deleted it would still paint, reading an overlay that may
    // be gone by then.
    if (boundary_) {
        boundary_->hide();
        boundary_->deleteLater();
    }
    if (controls_) {
        controls_->hide();
        controls_->deleteLater();
    }
    boundary_.clear();
    controls_.clear();
}
