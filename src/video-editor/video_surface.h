#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

// The preview's picture: the dark ground of the preview and the composed frame fitted into it
// (letterboxed to the canvas's shape). Click-to-place layers map into the same rectangle.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);

    // The canvas the frames are drawn for; its shape decides where they sit.
    void setCanvasSize(QSizeF canvas);
    QSizeF canvasSize() const { return canvas_; }
    // Shows `picture` scaled whole into the video rectangle.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // Where the canvas lies in this widget.
    QRectF videoRect() const;

    // The preview's ground, sRGB (0.055, 0.065, 0.09).
    static QColor groundColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF canvas_;
    QImage picture_;
};
