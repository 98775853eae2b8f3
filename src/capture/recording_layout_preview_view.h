#pragma once

#include "capture/recording_layout_preview.h"

#include <QWidget>

// Draws a RecordingLayoutPreview filling the widget, clipped to a rounded rectangle: the
// screen area as an indigo panel, the camera area as the mirrored live picture, or black
// with "Camera starting…" until the first picture arrives (a crossed-out camera when none
// will).
class RecordingLayoutPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit RecordingLayoutPreviewView(QWidget* parent = nullptr);

    const RecordingLayoutPreview& preview() const { return preview_; }
    void setPreview(RecordingLayoutPreview preview);
    void setImage(std::optional<QImage> image);

    QSize sizeHint() const override { return {320, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RecordingLayoutPreview preview_;
};
