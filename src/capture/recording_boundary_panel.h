#pragma once

#include "capture/recording_boundary.h"

#include <QWidget>

class RecordingOverlay;

// The window that draws the frame of the recorded area. It is shaped to the ring and its
// handles, so what it covers shows through without a compositor; while framing the ring
// and handles take the mouse, while recording it lets every press through.
class RecordingBoundaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit RecordingBoundaryPanel(RecordingOverlay* overlay);

    // Drawn stroke colours.
    static QColor framingColor() { return QColor(88, 86, 214); }
    static QColor pausedColor() { return QColor(255, 149, 0); }
    static QColor recordingColor() { return QColor(255, 59, 48); }

    void place(const QRectF& frame, bool acceptsMouse);
    // The part of the window that is drawn, in window coordinates.
    QRegion visibleShape() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF ringRect() const;

    RecordingOverlay* overlay_;
    RecordingBoundary boundary_;
    bool acceptsMouse_ = false;
};
