#include "capture/region_selector_view.h"

#include "capture/region_selector_hint.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

RegionView::RegionView(std::optional<double> ratio, QImage backdrop, QWidget* parent)
    : QWidget(parent), drag_(ratio), backdrop_(std::move(backdrop))
{
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    if (!backdrop_.isNull())
        setAttribute(Qt::WA_OpaquePaintEvent);
}

void RegionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    if (!backdrop_.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(bounds, backdrop_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.fillRect(bounds, QColor::fromRgbF(0, 0, 0, 0.35));

    const QRectF selection = drag_.selection();
    if (!selection.isEmpty()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(selection, Qt::transparent);
        painter.restore();
        // Cleared to the still where there is one, so the selection shows the screen undimmed.
        if (!backdrop_.isNull()) {
            const qreal scale = backdrop_.width() / qMax<qreal>(1, bounds.width());
            const QRectF source(selection.topLeft() * scale, selection.size() * scale);
            painter.drawImage(selection, backdrop_, source);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selection);
    }
    paintHint(painter);
}

void RegionView::paintHint(QPainter& painter)
{
    QFont font = this->font();
    font.setPixelSize(int(RegionSelectorHint::fontSize));
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString text = drag_.hintText();
    const qreal textWidth = metrics.horizontalAdvance(text);
    const QRectF pill = RegionSelectorHint::pill(rect(), textWidth);

    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(pill, RegionSelectorHint::cornerRadius, RegionSelectorHint::cornerRadius);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.8));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(RegionSelectorHint::textBox(pill, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
}

void RegionView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    drag_.press(event->position());
    update();
}

void RegionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    drag_.drag(event->position(), rect());
    update();
}

void RegionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto selection = drag_.release())
        report(selection);
}

void RegionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        report(std::nullopt);
}

void RegionView::report(std::optional<QRectF> selection)
{
    if (done)
        done(selection);
}
