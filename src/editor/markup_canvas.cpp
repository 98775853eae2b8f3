#include "editor/markup_canvas.h"

#include "editor/canvas_geometry.h"
#include "editor/markup_gesture.h"
#include "model/exact_geometry.h"
#include "rendering/branding_renderer.h"
#include "rendering/markup_renderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <exception>

namespace {

// Presses this close outside the picture still reach the crop handles on its border.
constexpr double cropReach = 10;
constexpr double cropHandle = 8;
constexpr double resizeHandle = 10;
constexpr double knobLine = 20;
constexpr double knobSize = 10;

bool isBlur(const Markup& m)
{
    return m.tool == MarkupTool::blur;
}
bool isLens(const Markup& m)
{
    return m.tool == MarkupTool::magnify;
}

template <typename Callback, typename... Args>
void call(const Callback& callback, Args&&... args)
{
    if (callback)
        callback(std::forward<Args>(args)...);
}

} // namespace

bool MarkupCanvas::LayerKey::operator==(const LayerKey& other) const
{
    return base == other.base && marks == other.marks && ExactGeometry::equal(image, other.image)
           && ExactGeometry::equal(fitted, other.fitted) && ratio == other.ratio && size == other.size;
}

MarkupCanvas::MarkupCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("markupCanvas"));
    setFocusPolicy(Qt::ClickFocus);
}

MarkupCanvas::~MarkupCanvas() = default;

void MarkupCanvas::setInputs(const Inputs& inputs, const Callbacks& callbacks)
{
    const bool wasCropping = in_.cropping;
    in_ = inputs;
    in_.cropping = wasCropping;
    if (typingInto_ && inputs.selectedID != typingInto_)
        typingInto_.reset(); // another markup or none was chosen
    setCropping(inputs.cropping);
    on_ = callbacks;
    update();
}

void MarkupCanvas::setCropping(bool cropping)
{
    if (cropping == in_.cropping)
        return;
    in_.cropping = cropping;
    pending_.reset();
    originalMark_.reset();
    cropDrag_.reset();
    update();
}

QRectF MarkupCanvas::visibleCrop() const
{
    return CanvasGeometry::visibleCrop(in_.cropping, in_.crop);
}

QRectF MarkupCanvas::fittedRect() const
{
    return CanvasGeometry::fittedRect(QSizeF(in_.image.size()), visibleCrop(), QRectF(rect()));
}

QRectF MarkupCanvas::imageRect() const
{
    return CanvasGeometry::imageRect(visibleCrop(), fittedRect());
}

QRectF MarkupCanvas::viewRect(const QRectF& normalized) const
{
    return CanvasGeometry::viewRect(normalized, imageRect());
}

QPointF MarkupCanvas::normalizedPoint(QPointF point) const
{
    return CanvasGeometry::normalizedPoint(point, imageRect());
}

std::optional<Markup> MarkupCanvas::markupUnder(QPointF point) const
{
    return CanvasGeometry::markupUnder(in_.marks, imageRect(), point);
}

// --- Press, drag, release, keys ---

void MarkupCanvas::press(QPointF point, Qt::KeyboardModifiers modifiers)
{
    setFocus(Qt::MouseFocusReason);
    typingInto_.reset();
    start_ = point;
    if (in_.cropping) {
        pressToCrop(point, modifiers);
        return;
    }
    if (!fittedRect().contains(point)) {
        pending_.reset();
        originalMark_.reset();
        in_.selectedID.reset();
        call(on_.onSelect, std::optional<QUuid>());
        update();
        return;
    }
    if (!in_.selecting) {
        Markup mark(in_.tool, {normalizedPoint(point), normalizedPoint(point)},
                    MarkupGesture::newText(in_.tool, in_.marks, in_.text), in_.color, in_.width);
        mark.fontSize = in_.fontSize;
        mark.blurRadius = in_.blur;
        mark.style = in_.style;
        pending_ = mark;
        originalMark_.reset();
        update();
        return;
    }
    pressToEdit(point);
}

void MarkupCanvas::pressToEdit(QPointF point)
{
    const QRectF image = imageRect();
    const auto selected = std::find_if(in_.marks.cbegin(), in_.marks.cend(),
                                       [this](const Markup& m) { return in_.selectedID && m.id == *in_.selectedID; });
    if (selected != in_.marks.cend()) {
        const QRectF b = MarkupRenderer::bounds(*selected, image);
        std::optional<Action> handle;
        if (CanvasGeometry::onResizeHandle(*selected, b, point))
            handle = Action::resize;
        else if (CanvasGeometry::onDetailArea(*selected, b, image, point))
            handle = Action::moveSource;
        else if (CanvasGeometry::onRotationKnob(*selected, b, point))
            handle = Action::rotate;
        if (handle) {
            action_ = *handle;
            originalMark_ = *selected;
            pending_ = *selected;
            return;
        }
    }
    const std::optional<Markup> hit = markupUnder(point);
    in_.selectedID = hit ? std::optional<QUuid>(hit->id) : std::nullopt;
    originalMark_ = hit;
    pending_ = hit;
    action_ = Action::move;
    call(on_.onSelect, in_.selectedID);
    update();
}

void MarkupCanvas::drag(QPointF point)
{
    if (in_.cropping) {
        dragCrop(point);
        return;
    }
    if (!pending_)
        return;
    const QRectF image = imageRect();
    if (!originalMark_) {
        pending_ = MarkupGesture::drawn(*pending_, in_.tool, normalizedPoint(point));
        update();
        return;
    }
    const Markup& o = *originalMark_;
    const QPointF delta((point.x() - start_.x()) / image.width(), (point.y() - start_.y()) / image.height());
    const QRectF b = MarkupRenderer::bounds(o, image);
    Markup changed = *pending_;
    switch (action_) {
    case Action::moveSource:
        changed.sourceRect = MarkupGesture::movedSource(o, delta).sourceRect;
        break;
    case Action::rotate:
        changed.rotation = MarkupGesture::rotated(o, b.center(), point).rotation;
        break;
    case Action::resize: {
        const double x = CanvasGeometry::turnedBack(point, b.center(), o.rotation).x();
        const Markup scaled = MarkupGesture::resized(o, MarkupGesture::resizeScale(x, b), b, image, in_.image.width());
        changed.points = scaled.points;
        changed.fontSize = scaled.fontSize;
        changed.width = scaled.width;
        break;
    }
    case Action::move:
        changed.points = MarkupGesture::moved(o, delta).points;
        break;
    }
    pending_ = changed;
    update();
}

void MarkupCanvas::release(QPointF point)
{
    if (in_.cropping) {
        releaseCrop(point);
        return;
    }
    if (!pending_)
        return;
    const Markup mark = *pending_;
    pending_.reset();
    const std::optional<Markup> original = std::exchange(originalMark_, std::nullopt);
    update();
    if (!original) {
        if (const auto done = MarkupGesture::finished(mark, in_.tool, QSizeF(in_.image.size()))) {
            if (done->tool == MarkupTool::text) {
                typingInto_ = done->id;
                typedYet_ = false;
            }
            call(on_.onMark, *done);
        }
        return;
    }
    if (!(mark == *original))
        call(on_.onChange, mark);
}

bool MarkupCanvas::key(int qtKey)
{
    if (in_.cropping) {
        switch (qtKey) {
        case Qt::Key_Escape:
            call(on_.onCancelCrop);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            call(on_.onApplyCrop);
            return true;
        default:
            return false;
        }
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        call(on_.onDelete);
        return true;
    case Qt::Key_Escape:
        in_.selectedID.reset();
        call(on_.onSelect, std::optional<QUuid>());
        update();
        return true;
    default:
        return false;
    }
}

// --- Crop mode ---

void MarkupCanvas::pressToCrop(QPointF point, Qt::KeyboardModifiers modifiers)
{
    if (!fittedRect().adjusted(-cropReach, -cropReach, cropReach, cropReach).contains(point))
        return;
    cropStart_ = in_.cropDraft;
    CropGeometry::Drag kind = CropGeometry::dragKind(point, viewRect(in_.cropDraft));
    // Alt (Shift+Alt where the window manager keeps Alt-drags) always draws a new rectangle.
    if (modifiers.testFlag(Qt::AltModifier))
        kind = CropGeometry::Drag::draw;
    else if (ExactGeometry::equal(in_.cropDraft, CropGeometry::fullImage) && kind == CropGeometry::Drag::move)
        kind = CropGeometry::Drag::draw;
    cropDrag_ = kind;
}

void MarkupCanvas::dragCrop(QPointF point)
{
    if (!cropDrag_)
        return;
    in_.cropDraft = CropGeometry::apply(*cropDrag_, cropStart_, normalizedPoint(start_), normalizedPoint(point));
    call(on_.onCrop, in_.cropDraft);
    update();
}

void MarkupCanvas::releaseCrop(QPointF point)
{
    if (!cropDrag_)
        return;
    dragCrop(point);
    if (in_.cropDraft.width() <= 0.01 || in_.cropDraft.height() <= 0.01) {
        in_.cropDraft = cropStart_;
        call(on_.onCrop, in_.cropDraft);
    }
    cropDrag_.reset();
    update();
}

// --- Drawing ---

QList<Markup> MarkupCanvas::displayedMarks() const
{
    QList<Markup> shown = in_.marks;
    if (!pending_)
        return shown;
    if (originalMark_) {
        const auto same =
            std::find_if(shown.begin(), shown.end(), [this](const Markup& m) { return m.id == pending_->id; });
        if (same != shown.end()) {
            *same = *pending_;
            return shown;
        }
    }
    if (!in_.cropping)
        shown.append(*pending_);
    return shown;
}

const QImage& MarkupCanvas::blurredImage(const QList<Markup>& shown)
{
    QList<Markup> blurs;
    std::copy_if(shown.begin(), shown.end(), std::back_inserter(blurs), isBlur);
    // Keyed by the picture's identity, so an equal picture loaded anew is blurred anew.
    if (cachedOriginal_ != in_.image.cacheKey() || cachedMarks_ != blurs) {
        try {
            cachedImage_ = MarkupRenderer::blurred(in_.image, blurs);
        } catch (const std::exception&) {
            cachedImage_ = QImage();
        }
        cachedMarks_ = blurs;
        cachedOriginal_ = in_.image.cacheKey();
    }
    return cachedImage_.isNull() ? in_.image : cachedImage_;
}

const QImage& MarkupCanvas::displayCopy(const QImage& base, const QSizeF& pixels)
{
    const QSize size = pixels.toSize();
    // Enlarged pictures are drawn directly: a copy at sixteen times the zoom would not fit.
    if (size.isEmpty() || size.width() >= base.width() || size.height() >= base.height())
        return base;
    if (scaledFrom_ != base.cacheKey() || scaled_.size() != size) {
        scaled_ = base.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledFrom_ = base.cacheKey();
    }
    return scaled_.isNull() ? base : scaled_;
}

void MarkupCanvas::paintPicture(QPainter& painter, const QImage& base, const QList<Markup>& marks, const QRectF& image)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(image, displayCopy(base, image.size() * painter.device()->devicePixelRatioF()));
    painter.restore();

    // Lenses show the picture with every other markup, never another lens; only the part
    // they sample is drawn, over the blurred picture already at hand.
    MarkupRenderer::LensPicture lenses;
    if (std::any_of(marks.begin(), marks.end(), isLens) && !base.isNull()) {
        try {
            lenses = MarkupRenderer::lensPicture(base, marks);
        } catch (const std::exception&) {
            // A plain outline rather than an enlargement without its redactions.
        }
    }
    for (const Markup& mark : marks)
        MarkupRenderer::draw(painter, mark, lenses, image);
}

const QImage* MarkupCanvas::settledLayer(Layer& layer, const QImage& base, bool withPicture,
                                         const QList<Markup>& marks, const QRectF& image, const QRectF& fitted,
                                         qreal ratio)
{
    // Lenses would have to show the markup being drawn, and a huge zoomed canvas would not fit.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (std::any_of(in_.marks.begin(), in_.marks.end(), isLens) || std::any_of(marks.begin(), marks.end(), isLens)
        || qint64(pixels.width()) * pixels.height() > maxLayerPixels)
        return nullptr;
    const LayerKey key{withPicture ? base.cacheKey() : 0, marks, image, fitted, ratio, size()};
    if (layer.key == key && !layer.image.isNull())
        return &layer.image;
    layer.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.key.reset();
    if (layer.image.isNull())
        return nullptr;
    layer.image.setDevicePixelRatio(ratio);
    layer.image.fill(Qt::transparent);
    QPainter painter(&layer.image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setClipRect(fitted);
    if (withPicture) {
        paintPicture(painter, base, marks, image);
    } else {
        for (const Markup& mark : marks)
            MarkupRenderer::draw(painter, mark, MarkupRenderer::LensPicture(), image);
    }
    painter.end();
    layer.key = key;
    return &layer.image;
}

void MarkupCanvas::paint(QPainter& painter)
{
    // No picture (not read yet): its layer would be copied over the area as a black hole.
    if (in_.image.isNull())
        return;
    const QList<Markup> shown = displayedMarks();
    const QImage& base = blurredImage(shown);
    const QRectF fitted = fittedRect();
    const QRectF image = CanvasGeometry::imageRect(visibleCrop(), fitted);

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setClipRect(fitted);
    // While a markup is drawn or changed, everything under it and over it stays as it was:
    // those parts are kept as pictures and only that markup is drawn on each step. Markups
    // are painted over one another, so painting the ones over it as one picture of their
    // own gives the same pixels.
    const bool editing = pending_ && originalMark_;
    const bool drawingNew = pending_ && !originalMark_ && !in_.cropping;
    const qreal ratio = painter.device()->devicePixelRatioF();
    qsizetype changed = -1;
    if (editing) {
        const auto it = std::find_if(shown.begin(), shown.end(), [this](const Markup& m) { return m.id == pending_->id; });
        if (it != shown.end())
            changed = it - shown.begin();
    }
    const QImage* under = nullptr;
    const QImage* over = nullptr;
    if (changed >= 0) {
        under = settledLayer(under_, base, true, shown.first(changed), image, fitted, ratio);
        over = under ? settledLayer(over_, base, false, shown.mid(changed + 1), image, fitted, ratio) : nullptr;
    } else if (!editing) {
        under = settledLayer(under_, base, true, drawingNew ? shown.first(shown.size() - 1) : shown, image, fitted,
                             ratio);
    }
    if (under && (changed < 0 || over)) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), *under);
        painter.restore();
        if (changed >= 0) {
            MarkupRenderer::draw(painter, shown[changed], MarkupRenderer::LensPicture(), image);
            painter.drawImage(QPointF(0, 0), *over);
        } else if (drawingNew) {
            MarkupRenderer::draw(painter, shown.last(), MarkupRenderer::LensPicture(), image);
        }
    } else {
        paintPicture(painter, base, shown, image);
    }

    BrandingRenderer::draw(painter, in_.branding, in_.crop ? viewRect(*in_.crop) : image);
    if (in_.cropping)
        paintCropOverlay(painter, image);
    painter.restore();

    if (in_.selecting && !in_.cropping)
        paintSelection(painter, shown, image);
}

void MarkupCanvas::paintCropOverlay(QPainter& painter, const QRectF& image)
{
    const QRectF v = CanvasGeometry::viewRect(in_.cropDraft, image);
    QPainterPath dimmed;
    dimmed.setFillRule(Qt::OddEvenFill);
    dimmed.addRect(image);
    dimmed.addRect(v);
    painter.fillPath(dimmed, QColor(0, 0, 0, 102));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRect(v);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    for (const QPointF& p : CropGeometry::handlePoints(v))
        painter.drawRect(QRectF(p.x() - cropHandle / 2, p.y() - cropHandle / 2, cropHandle, cropHandle));
}

void MarkupCanvas::paintSelection(QPainter& painter, const QList<Markup>& shown, const QRectF& image)
{
    const auto selected = std::find_if(shown.begin(), shown.end(),
                                       [this](const Markup& m) { return in_.selectedID && m.id == *in_.selectedID; });
    if (selected == shown.end())
        return;
    const QRectF b = MarkupRenderer::bounds(*selected, image);
    const QPointF c = b.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(fittedRect());
    painter.translate(c);
    painter.rotate(selected->rotation.value_or(0.0));
    painter.translate(-c);
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, 1.5));
    painter.drawRect(b);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(accent, 1));
    painter.drawRect(QRectF(b.right() - resizeHandle / 2, b.bottom() - resizeHandle / 2, resizeHandle, resizeHandle));
    if (selected->tool == MarkupTool::text) {
        painter.drawLine(QPointF(c.x(), b.top()), QPointF(c.x(), b.top() - knobLine));
        painter.drawEllipse(QRectF(c.x() - knobSize / 2, b.top() - knobLine - knobSize / 2, knobSize, knobSize));
    }
    painter.restore();
}

// --- Qt events: each only forwards to the plain methods above ---

void MarkupCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter);
}

void MarkupCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    press(event->position(), event->modifiers());
}

void MarkupCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    drag(event->position());
}

void MarkupCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    release(event->position());
}

void MarkupCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!type(*event) && !key(event->key()))
        QWidget::keyPressEvent(event);
}

namespace {

bool printable(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

bool MarkupCanvas::type(const QKeyEvent& event)
{
    if (!typingInto_)
        return false;
    const auto mark = std::find_if(in_.marks.cbegin(), in_.marks.cend(), [&](const Markup& m) { return m.id == *typingInto_; });
    if (mark == in_.marks.cend()) {
        typingInto_.reset();
        return false;
    }
    switch (event.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        typingInto_.reset();
        update();
        return true;
    case Qt::Key_Backspace:
        call(on_.onType, typedYet_ ? mark->text.chopped(qMin<qsizetype>(1, mark->text.size())) : QString());
        typedYet_ = true;
        return true;
    default:
        break;
    }
    if (!printable(event))
        return false;
    call(on_.onType, (typedYet_ ? mark->text : QString()) + event.text());
    typedYet_ = true;
    return true;
}

bool MarkupCanvas::event(QEvent* event)
{
    // While typing, the keys that edit the text are the canvas's, not the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && typingInto_) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int k = keyEvent->key();
        if (k == Qt::Key_Backspace || k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter
            || printable(*keyEvent)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}
