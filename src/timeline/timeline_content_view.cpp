#include "timeline/timeline_content_view.h"

#include "timeline/timeline_lane_painter.h"
#include "timeline/trim_handle_view.h"
#include "widgets/palette_icon.h"
#include "widgets/plain_tool_tip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QPointer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace G = TimelineGeometry;

namespace {

constexpr double lanesTop = G::rulerHeight + G::rowGap;
constexpr int symbolSize = 14;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Fills the rectangle in strips: the raster engine hands each fill taller than about 96
// lines to its thread pool, and waking it for every thin overlay cost more than the fill.
void fillInBands(QPainter& painter, const QRectF& rect, const QColor& color)
{
    constexpr double band = 64;
    for (double top = rect.top(); top < rect.bottom(); top += band)
        painter.fillRect(QRectF(rect.left(), top, rect.width(), std::min(band, rect.bottom() - top)), color);
}

// The scissors of a deleted section, in white.
const QPixmap& whiteScissors(qreal ratio)
{
    static QPixmap cached;
    if (cached.isNull() || cached.devicePixelRatio() != ratio) {
        cached = PaletteIcon::icon(QStringLiteral("scissors")).pixmap(QSize(symbolSize, symbolSize), ratio);
        QPainter tint(&cached);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(), cached.deviceIndependentSize()), Qt::white);
    }
    return cached;
}

// One painted part of the content, read out as an element of its own with its children ignored.
class PartAccessible : public QAccessibleInterface {
public:
    PartAccessible(TimelineContentView* view, int index) : view_(view), index_(index) {}

    bool isValid() const override { return view_ && index_ < view_->accessibleParts().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? view_->accessibleParts().at(index_).name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = view_->accessibleParts().at(index_).rect.toAlignedRect();
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<TimelineContentView> view_;
    int index_ = 0;
};

// The content: its painted parts first, then the trim handles.
class ContentAccessible : public QAccessibleWidget {
public:
    explicit ContentAccessible(TimelineContentView* view) : QAccessibleWidget(view, QAccessible::Pane) {}

    TimelineContentView* view() const { return static_cast<TimelineContentView*>(widget()); }

    int childCount() const override
    {
        return static_cast<int>(view()->accessibleParts().size()) + QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override
    {
        const int parts = static_cast<int>(view()->accessibleParts().size());
        if (index < 0)
            return nullptr;
        if (index >= parts)
            return QAccessibleWidget::child(index - parts);
        QList<unsigned>& ids = view()->accessibleIds;
        while (ids.size() <= index)
            ids.append(QAccessible::registerAccessibleInterface(new PartAccessible(view(), static_cast<int>(ids.size()))));
        return QAccessible::accessibleInterface(ids.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
};

QAccessibleInterface* contentAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TimelineContentView") && object && object->isWidgetType())
        return new ContentAccessible(static_cast<TimelineContentView*>(object));
    return nullptr;
}

} // namespace

TimelineContentView::TimelineContentView(QWidget* parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(contentAccessible);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("timelineContent"));
    startHandle_ = new TrimHandleView(true, this);
    endHandle_ = new TrimHandleView(false, this);
    setScene({});
}

TimelineContentView::~TimelineContentView()
{
    for (const unsigned id : std::as_const(accessibleIds))
        QAccessible::deleteAccessibleInterface(id);
}

QList<TimelineContentView::Part> TimelineContentView::accessibleParts() const
{
    QList<Part> parts{{QStringLiteral("Timeline ruler"), QRectF(G::sideInset, 0, scene_.width, G::rulerHeight)}};
    for (const LanePlace& place : lanes_) {
        const QString name = G::laneAccessibleName(place.lane);
        if (!name.isEmpty())
            parts.append({name, QRectF(G::sideInset, lanesTop + place.top, scene_.width, place.height)});
    }
    return parts;
}

void TimelineContentView::setScene(Scene scene)
{
    scene_ = std::move(scene);
    duration_ = TimelineEdits::effectiveDuration(scene_.project.duration);
    lanes_ = G::lanes(scene_.project);
    lanesHeight_ = G::lanesHeight(scene_.project);
    blocks_ = {};
    for (const LanePlace& place : lanes_)
        blocks_[size_t(place.lane)] = TimelineLanes::blocks(place.lane, scene_.project.edits, duration_, scene_.width);
    const QSize size(static_cast<int>(std::ceil(scene_.width + 2 * G::sideInset)),
                     static_cast<int>(G::areaHeight(scene_.project)));
    if (this->size() != size)
        setFixedSize(size);
    placeHandles();
    update();
}

void TimelineContentView::setMedia(TimelineMedia media)
{
    media_ = std::move(media);
    update();
}

const QList<MarkerBlock>& TimelineContentView::blocksOf(TimelineLane lane) const
{
    return blocks_[size_t(lane)];
}

TimelineContentView::LaneHit TimelineContentView::laneAt(QPointF position) const
{
    const QPointF p = position - QPointF(G::sideInset, lanesTop);
    if (p.x() < 0 || p.x() > scene_.width)
        return {};
    const LanePlace* place = G::laneAt(lanes_, p.y());
    if (!place)
        return {};
    return {place, QPointF(p.x(), p.y() - place->top)};
}

double TimelineContentView::contentX(QPoint globalPosition) const
{
    return mapFromGlobal(QPointF(globalPosition)).x() - G::sideInset;
}

void TimelineContentView::placeHandles()
{
    const VideoEdits& edits = scene_.project.edits;
    for (TrimHandleView* handle : {startHandle_, endHandle_}) {
        const double time = handle->isStart() ? edits.start : edits.end;
        const double x = G::sideInset + G::xPosition(time, duration_, scene_.width) - G::handleWidth / 2;
        handle->setGeometry(QRectF(x, lanesTop, G::handleWidth, lanesHeight_).toRect());
        handle->setTrimTime(time);
    }
}

void TimelineContentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.translate(G::sideInset, 0);
    const QRectF exposed = QRectF(event->rect()).translated(-G::sideInset, 0);
    paintRuler(painter, exposed);
    paintLanes(painter, exposed);
    paintOverlays(painter, exposed);
}

void TimelineContentView::paintRuler(QPainter& painter, const QRectF& exposed) const
{
    if (exposed.top() > G::rulerHeight)
        return;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(9);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double markHeight = 6, spacing = 3;
    const double stack = metrics.height() + spacing + markHeight;
    const double top = 13 - stack / 2;
    const QColor secondary = withAlpha(palette().color(QPalette::WindowText), 0.5);
    painter.setPen(palette().color(QPalette::WindowText));
    for (const RulerTick& tick : G::rulerTicks(duration_, scene_.width)) {
        const double labelWidth = metrics.horizontalAdvance(tick.label);
        if (tick.x + labelWidth / 2 < exposed.left() || tick.x - labelWidth / 2 > exposed.right())
            continue;
        painter.drawText(QRectF(tick.x - labelWidth / 2, top, labelWidth, metrics.height()), Qt::AlignCenter,
                         tick.label);
        painter.fillRect(QRectF(tick.x - 0.5, top + metrics.height() + spacing, 1, markHeight), secondary);
    }
}

void TimelineContentView::paintLanes(QPainter& painter, const QRectF& exposed) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const LanePaintContext context{scene_.project, media_, duration_, scene_.width, exposed, palette(), font()};
    for (const LanePlace& place : lanes_) {
        const QRectF rect(0, lanesTop + place.top, scene_.width, place.height);
        // Blocks and notes may reach past the lane's right end.
        if (rect.top() <= exposed.bottom() && rect.bottom() >= exposed.top())
            TimelineLanePainter::paint(painter, place, rect, blocksOf(place.lane), context);
    }
    painter.restore();
}

void TimelineContentView::paintOverlays(QPainter& painter, const QRectF& exposed) const
{
    const VideoEdits& edits = scene_.project.edits;
    const double w = scene_.width, d = duration_, h = lanesHeight_;
    auto visible = [&](double x, double width) { return x <= exposed.right() && x + width >= exposed.left(); };

    const QColor shade = withAlpha(Qt::black, 0.65);
    const double startX = G::xPosition(edits.start, d, w);
    const double endX = G::xPosition(edits.end, d, w);
    fillInBands(painter, QRectF(0, lanesTop, startX, h), shade);
    fillInBands(painter, QRectF(endX, lanesTop, std::max(w - endX, 0.0), h), shade);

    const QColor removed = withAlpha(QColor(255, 59, 48), 0.7);
    const QPixmap& scissors = whiteScissors(devicePixelRatioF());
    for (const RemovedRange& range : edits.removedRanges.value_or(QList<RemovedRange>())) {
        const double x = G::xPosition(range.start, d, w);
        const double width = G::spanWidth(range.start, range.end, d, w);
        if (!visible(x, width))
            continue;
        const QRectF rect(x, lanesTop, width, h);
        fillInBands(painter, rect, removed);
        painter.drawPixmap(rect.center() - QPointF(symbolSize / 2.0, symbolSize / 2.0), scissors);
    }

    if (scene_.selection) {
        // A 3-point white outline centred on the section's edges, with square corners.
        const double x = G::xPosition(scene_.selection->lower, d, w);
        const double width = G::spanWidth(scene_.selection->lower, scene_.selection->upper, d, w);
        const double line = 3, half = line / 2;
        const QRectF outer(x - half, lanesTop - half, width + line, h + line);
        fillInBands(painter, QRectF(outer.left(), outer.top(), outer.width(), line), Qt::white);
        fillInBands(painter, QRectF(outer.left(), outer.bottom() - line, outer.width(), line), Qt::white);
        fillInBands(painter, QRectF(outer.left(), outer.top() + line, line, outer.height() - 2 * line), Qt::white);
        fillInBands(painter, QRectF(outer.right() - line, outer.top() + line, line, outer.height() - 2 * line),
                    Qt::white);
    }

    for (const double point : edits.splitPoints.value_or(QList<double>())) {
        const double x = G::xPosition(point, d, w);
        if (visible(x, G::splitLineWidth))
            fillInBands(painter, QRectF(x, lanesTop, G::splitLineWidth, h), Qt::white);
    }

    const double playheadX = G::xPosition(scene_.time, d, w);
    fillInBands(painter, QRectF(playheadX, lanesTop, G::playheadWidth, h + G::playheadOverhang), Qt::white);
}

bool TimelineContentView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const LaneHit hit = laneAt(help->pos());
    const MarkerBlock* block = hit.place ? TimelineLanes::blockAt(blocksOf(hit.place->lane), hit.point) : nullptr;
    if (!block || block->toolTip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), plainToolTip(block->toolTip), this);
    return true;
}

void TimelineContentView::mousePressEvent(QMouseEvent* event)
{
    pressedLane_.reset();
    pressedBlock_.reset();
    const QPointF p = event->position() - QPointF(G::sideInset, 0);
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (p.y() >= 0 && p.y() < G::rulerHeight && p.x() >= 0 && p.x() <= scene_.width) {
        scrubbing_ = true;
        if (rulerDragged)
            rulerDragged(p.x());
        return;
    }
    const LaneHit hit = laneAt(event->position());
    if (!hit.place)
        return QWidget::mousePressEvent(event);
    pressedLane_ = hit.place->lane;
    if (const MarkerBlock* block = TimelineLanes::blockAt(blocksOf(hit.place->lane), hit.point))
        pressedBlock_ = block->id;
}

void TimelineContentView::mouseMoveEvent(QMouseEvent* event)
{
    if (scrubbing_ && rulerDragged)
        rulerDragged(event->position().x() - G::sideInset);
}

void TimelineContentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    scrubbing_ = false;
    const std::optional<TimelineLane> pressedLane = std::exchange(pressedLane_, std::nullopt);
    const std::optional<QUuid> pressedBlock = std::exchange(pressedBlock_, std::nullopt);
    // A click is a press and a release on the same lane and, in a marker lane, the same block.
    const LaneHit hit = laneAt(event->position());
    if (!hit.place || hit.place->lane != pressedLane)
        return;
    const QList<MarkerBlock>& blocks = blocksOf(hit.place->lane);
    const MarkerBlock* block = TimelineLanes::blockAt(blocks, hit.point);
    if ((block ? std::optional<QUuid>(block->id) : std::nullopt) != pressedBlock)
        return;
    const LaneAction action = TimelineLanes::actionAt(hit.place->lane, blocks, hit.point);
    if (laneClicked && (action.kind != LaneAction::Kind::none || !action.inspector.isEmpty()))
        laneClicked(action);
}
