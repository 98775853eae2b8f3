#include "guides/guide_step_picture.h"

#include "guides/guide_step.h"
#include "guides/step_marker.h"
#include "platform/foreign_picture.h"
#include "platform/worker_pool.h"
#include "widgets/canvas_input_overlay.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// The screenshot's size as its header gives it; invalid when the bytes are no picture.
QSize headerSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    if (!ForeignPicture::open(reader, &buffer))
        return QSize();
    const QSize size = reader.size();
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

// Runs on a worker: the marked picture at the size it is shown at; null when it cannot be
// drawn or the view asked to stop.
QImage drawMarked(const GuideStep& step, int number, const GuideMarkerStyle& style, QSize target,
                  const std::stop_token& stop)
{
    return renderStepMarker(step, number, style, target, stop).value_or(QImage());
}

} // namespace

bool GuideStepPicture::Key::sameAs(const Key& other) const
{
    const bool samePicture = (png.constData() == other.png.constData() && png.size() == other.png.size())
                             || png == other.png;
    return samePicture && number == other.number && style == other.style && click.x() == other.click.x()
           && click.y() == other.click.y();
}

GuideStepPicture::GuideStepPicture(std::function<void(QPointF)> moved, QWidget* parent)
    : QWidget(parent), watcher_(new QFutureWatcher<QImage>(this))
{
    setObjectName(QStringLiteral("stepPicture"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The layer only reports where a press ended; moves and drags change nothing.
    input_ = new EditorCanvasInput(
        [](std::optional<QPointF>) {}, [](QPointF, QPointF) {},
        [moved = std::move(moved)](QPointF, QPointF end) {
            if (moved)
                moved(end);
        },
        this);
    input_->setObjectName(QStringLiteral("stepPictureInput"));
    input_->setAccessibleName(QStringLiteral("Step screenshot"));
    input_->setCursor(Qt::CrossCursor);
    connect(watcher_, &QFutureWatcher<QImage>::finished, this, &GuideStepPicture::finished);
}

GuideStepPicture::~GuideStepPicture()
{
    // A picture as large as any capture takes a while to read: its job ends early, so the
    // program's exit, which waits for the pools, does not wait for it.
    drawingStop_.request_stop();
}

void GuideStepPicture::show(const GuideStep& step, int number, const GuideMarkerStyle& style)
{
    Key key{step.imagePNG, step.click, number, style};
    if (key_ && key_->sameAs(key))
        return;
    const bool samePicture = key_ && key_->png.constData() == key.png.constData() && key_->png.size() == key.png.size();
    if (!samePicture) {
        pixels_ = headerSize(step.imagePNG);
        broken_ = false;
    }
    key_ = std::move(key);
    // The old picture stays on screen until the new one is drawn, so a click shows no flicker.
    stale_ = true;
    // A picture that failed to draw stays hidden until the step has another one.
    setDrawable(pixels_.isValid() && !broken_);
    updateGeometry();
    placeInput();
    update();
}

QRect GuideStepPicture::fittedRect() const
{
    if (!pixels_.isValid() || width() <= 0)
        return {};
    QSize fitted = pixels_.scaled(width(), std::min(height(), maximumHeight), Qt::KeepAspectRatio);
    fitted = fitted.expandedTo(QSize(1, 1));
    return {QPoint((width() - fitted.width()) / 2, 0), fitted};
}

int GuideStepPicture::heightForWidth(int width) const
{
    if (!pixels_.isValid() || width <= 0)
        return 0;
    const double fitted = double(width) * pixels_.height() / pixels_.width();
    return std::max(1, std::min(maximumHeight, int(std::lround(fitted))));
}

QSize GuideStepPicture::sizeHint() const
{
    const int width = 640;
    return {width, heightForWidth(width)};
}

QSize GuideStepPicture::minimumSizeHint() const
{
    return {0, 0};
}

void GuideStepPicture::paintEvent(QPaintEvent*)
{
    if (!key_ || !drawable_)
        return;
    const QRect target = fittedRect();
    if (target.isEmpty())
        return;
    const QSize device = (QSizeF(target.size()) * devicePixelRatioF()).toSize();
    // Only a view that is painted, that is one in sight, draws its picture.
    if (!rendering_ && (stale_ || marked_.isNull() || marked_.size() != device))
        startRendering();
    QPainter painter(this);
    if (marked_.isNull()) {
        painter.fillRect(target, palette().color(QPalette::Mid));
        return;
    }
    // Same size: a plain copy; while a new size is drawn, a quick stretch of the old one.
    painter.drawImage(target, marked_);
}

void GuideStepPicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeInput();
}

void GuideStepPicture::startRendering()
{
    const QRect target = fittedRect();
    const QSize device = (QSizeF(target.size()) * devicePixelRatioF()).toSize();
    GuideStep step;
    step.imagePNG = key_->png;
    step.click = key_->click;
    rendering_ = true;
    stale_ = false;
    renderingKey_ = *key_;
    renderingSize_ = device;
    drawingStop_ = std::stop_source();
    // Not Qt's global pool: the window's own painting waits for pieces of itself there.
    watcher_->setFuture(QtConcurrent::run(&workerPool(), drawMarked, step, key_->number, key_->style, device,
                                          drawingStop_.get_token()));
}

void GuideStepPicture::finished()
{
    rendering_ = false;
    const QImage result = watcher_->result();
    const bool current = key_ && renderingKey_ && key_->sameAs(*renderingKey_);
    if (!current) {
        update(); // draws the newer state on the next paint
        return;
    }
    if (result.isNull()) {
        marked_ = QImage();
        broken_ = true;
        setDrawable(false);
        return;
    }
    marked_ = result;
    update();
    emit rendered();
}

void GuideStepPicture::setDrawable(bool drawable)
{
    if (drawable == drawable_)
        return;
    drawable_ = drawable;
    input_->setVisible(drawable);
    updateGeometry();
    emit drawableChanged(drawable);
}

void GuideStepPicture::placeInput()
{
    input_->setGeometry(fittedRect());
}
