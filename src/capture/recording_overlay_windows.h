#pragma once

#include "capture/recording_overlay_panels.h"

#include <QPointer>

#include <functional>

class FramingControlsPanel;
class QuelnoDemoMode;
class RecordingBoundaryPanel;
class RecordingOverlay;
class QWidget;
class WindowVisibility;

// The overlay's two windows: floating tool windows above the others and on every workspace.
class RecordingOverlayWindows final : public RecordingOverlayPanels {
public:
    // `controls` is the content of the controls panel; `windows` and `demo` may be null.
    // In demonstration mode both windows are let into captures.
    RecordingOverlayWindows(RecordingOverlay& overlay, QWidget* controls, WindowVisibility* windows,
                            QuelnoDemoMode* demo = nullptr);
    ~RecordingOverlayWindows() override;

    void showBoundary(const QRectF& frame, bool acceptsMouse) override;
    void hideBoundary() override;
    QRectF controlsFrame() const override;
    QSizeF controlsFittingSize() const override;
    void setControlsFrame(const QRectF& frame) override;
    void raiseControls() override;
    void setControlsHidden(bool hidden) override;
    void close() override;

    RecordingBoundaryPanel* boundary() const { return boundary_; }
    FramingControlsPanel* controls() const { return controls_; }

private:
    void keepEverywhere(QWidget* window);

    WindowVisibility* windows_;
    QPointer<RecordingBoundaryPanel> boundary_;
    QPointer<FramingControlsPanel> controls_;
    bool controlsHidden_ = false;
};
