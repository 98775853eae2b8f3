#pragma once

#include "guides/guide_marker_style.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <stop_token>

class EditorCanvasInput;
struct GuideStep;

// A step's screenshot with its pointer, fitted to the width and at most `maximumHeight`
// high, with a click layer laid exactly over the fitted picture. The marked picture is drawn
// off the main thread the first time the view is painted, and kept until the step's
// picture or click, its number or the marker style changes.
class GuideStepPicture final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumHeight = 420;

    // `moved` receives the release point of each press, in the picture's own normalised
    // coordinates (outside 0…1 when released beyond it).
    explicit GuideStepPicture(std::function<void(QPointF)> moved, QWidget* parent = nullptr);
    ~GuideStepPicture() override;

    // What to draw; a picture whose size cannot be read shows nothing.
    void show(const GuideStep& step, int number, const GuideMarkerStyle& style);
    // False once the step's picture is known not to draw: the card then hides it and its hint.
    bool drawable() const { return drawable_; }
    // Whether the marked picture for the current step is at hand.
    bool ready() const { return !marked_.isNull(); }
    // A marked picture is being drawn for it.
    bool drawing() const { return rendering_; }
    // The rectangle the picture fills, in this view's coordinates.
    QRect fittedRect() const;
    EditorCanvasInput* input() const { return input_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The picture turned out not to draw, or drew; the card hides or shows the pair.
    void drawableChanged(bool drawable);
    void rendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Key {
        QByteArray png;
        QPointF click;
        int number = 0;
        GuideMarkerStyle style;
        bool sameAs(const Key& other) const;
    };
    void startRendering();
    void finished();
    void setDrawable(bool drawable);
    void placeInput();

    std::optional<Key> key_;
    std::optional<Key> renderingKey_;
    QSize renderingSize_;
    QSize pixels_; // the screenshot's size from its header
    QImage marked_;
    QPixmap shown_; // marked_ at the size it is painted at
    bool drawable_ = true;
    bool broken_ = false; // the current picture's bytes did not draw
    bool rendering_ = false;
    bool stale_ = false; // the key changed while a picture was being drawn
    std::stop_source drawingStop_; // stops the drawing under way
    QFutureWatcher<QImage>* watcher_;
    EditorCanvasInput* input_;
};
