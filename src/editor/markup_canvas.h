#pragma once

#include "model/capture_branding.h"
#include "model/crop_geometry.h"
#include "model/markup.h"

#include <QImage>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

// The editor's drawing surface: the screenshot with its annotations and watermark, turning
// presses, drags, releases and keys into new markups, edits, selection and crop changes.
// It never changes the project: it reports through its callbacks and shows its own gesture
// until the editor's next update arrives. The event handlers only call press, drag, release
// and key, so those can be driven directly.
class MarkupCanvas : public QWidget {
    Q_OBJECT
public:
    // What the editor hands over on every update.
    struct Inputs {
        QImage image; // unedited and uncropped
        QList<Markup> marks;
        std::optional<QRectF> crop; // the committed crop, normalized
        std::optional<CaptureBranding> branding;
        // How new markups are made.
        MarkupTool tool = MarkupTool::arrow;
        QString color = QStringLiteral("FF654F");
        QString text = QStringLiteral("Text");
        double width = Markup::defaultWidth; // fraction of the image width
        double fontSize = 0.035;             // fraction of the image width
        double blur = 3;
        MarkupStyle style;
        bool cropping = false;
        QRectF cropDraft = CropGeometry::fullImage;
        bool selecting = false;
        std::optional<QUuid> selectedID;
    };
    // A callback left empty is not called.
    struct Callbacks {
        std::function<void(const std::optional<QUuid>&)> onSelect;
        std::function<void(const Markup&)> onMark;
        std::function<void(const Markup&)> onChange;
        std::function<void()> onDelete;
        std::function<void(const QRectF&)> onCrop;
        std::function<void()> onApplyCrop;
        std::function<void()> onCancelCrop;
        // The wording of the text being typed into after it was placed.
        std::function<void(const QString&)> onType;
    };
    // What a drag in selection mode does to the markup under way.
    enum class Action { move, resize, rotate, moveSource };

    explicit MarkupCanvas(QWidget* parent = nullptr);
    ~MarkupCanvas() override;

    // Copies everything in and redraws, even when nothing changed. A gesture under way
    // continues unless crop mode was switched.
    void setInputs(const Inputs& inputs, const Callbacks& callbacks);
    const Inputs& inputs() const { return in_; }
    // Switching crop mode on or off ends any gesture, without a callback.
    void setCropping(bool cropping);

    // Input, in view coordinates. `key` takes a Qt key code and tells whether it was used.
    void press(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void drag(QPointF point);
    void release(QPointF point);
    bool key(int qtKey);
    // Typing into a text just placed: characters replace its placeholder wording, then add to
    // it; Backspace takes one away; Escape or Return ends the typing. True when used.
    bool type(const QKeyEvent& event);
    bool typing() const { return typingInto_.has_value(); }

    // Paints the canvas as the screen shows it; nothing outside the picture.
    void paint(QPainter& painter);

    // Geometry of the current bounds, image and crop state.
    QRectF visibleCrop() const;
    QRectF fittedRect() const;
    QRectF imageRect() const;
    QRectF viewRect(const QRectF& normalized) const;
    QPointF normalizedPoint(QPointF point) const;
    std::optional<Markup> markupUnder(QPointF point) const;

    // The gesture under way and what is drawn.
    QList<Markup> displayedMarks() const;
    const std::optional<Markup>& pending() const { return pending_; }
    const std::optional<Markup>& originalMark() const { return originalMark_; }
    Action action() const { return action_; }
    const std::optional<CropGeometry::Drag>& cropDrag() const { return cropDrag_; }
    // The picture with its blurs as last drawn; null before the first paint.
    const QImage& cachedImage() const { return cachedImage_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void pressToEdit(QPointF point);
    void pressToCrop(QPointF point, Qt::KeyboardModifiers modifiers);
    void dragCrop(QPointF point);
    void releaseCrop(QPointF point);
    const QImage& blurredImage(const QList<Markup>& shown);
    void paintPicture(QPainter& painter, const QImage& base, const QList<Markup>& marks, const QRectF& image);
    struct Layer;
    // `marks` as painted over the picture (or, without it, over nothing), kept in `layer`
    // while they stay; nothing where it cannot be kept.
    const QImage* settledLayer(Layer& layer, const QImage& base, bool withPicture, const QList<Markup>& marks,
                               const QRectF& image, const QRectF& fitted, qreal ratio);
    // The picture scaled down once to the size it is shown at; the picture itself otherwise.
    const QImage& displayCopy(const QImage& base, const QSizeF& pixels);
    void paintCropOverlay(QPainter& painter, const QRectF& image);
    void paintSelection(QPainter& painter, const QList<Markup>& shown, const QRectF& image);

    Inputs in_;
    Callbacks on_;
    std::optional<CropGeometry::Drag> cropDrag_;
    QRectF cropStart_;
    std::optional<Markup> pending_;
    std::optional<Markup> originalMark_;
    std::optional<QUuid> typingInto_;
    bool typedYet_ = false;
    QPointF start_;
    Action action_ = Action::move;
    // The picture with its blur markups applied, and what it was made from.
    QList<Markup> cachedMarks_;
    QImage cachedImage_;
    std::optional<qint64> cachedOriginal_;
    QImage scaled_;
    std::optional<qint64> scaledFrom_;
    // The picture with the markups under the one being drawn, and what it shows.
    struct LayerKey {
        qint64 base = 0;
        QList<Markup> marks;
        QRectF image;
        QRectF fitted;
        qreal ratio = 1;
        QSize size;
        bool operator==(const LayerKey& other) const; // coordinates exactly
    };
    static constexpr qint64 maxLayerPixels = 3840 * 2160;
    struct Layer {
        QImage image;
        std::optional<LayerKey> key;
    };
    // Under the markup being drawn or changed, with the picture; and over the one being
    // changed, on a transparent ground.
    Layer under_;
    Layer over_;
};
