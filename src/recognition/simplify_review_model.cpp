#include "recognition/simplify_review_model.h"

#include "recognition/simplify_detection.h"
#include "recognition/unit_rects.h"

#include <algorithm>
#include <cmath>

namespace {

bool sameRect(const QRectF& a, const QRectF& b)
{
    constexpr double eps = 0.000001;
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps && std::abs(a.width() - b.width()) < eps
           && std::abs(a.height() - b.height()) < eps;
}

// Half-open, like a pixel grid: the right and bottom edges belong to the next area.
bool holds(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

QSet<QUuid> idsOf(const QList<SimplifyRegion>& regions)
{
    QSet<QUuid> ids;
    for (const SimplifyRegion& r : regions)
        ids.insert(r.id);
    return ids;
}

} // namespace

SimplifyReviewModel::SimplifyReviewModel(QImage image, QList<SimplifyRegion> regions, QList<Markup> existing,
                                         Apply apply, std::function<void()> cancel, QObject* parent)
    : QObject(parent), image_(std::move(image)), regions_(std::move(regions)), existing_(std::move(existing)),
      apply_(std::move(apply)), cancel_(std::move(cancel))
{
    commit();
}

void SimplifyReviewModel::setExisting(QList<Markup> existing)
{
    existing_ = std::move(existing);
    commit();
}

void SimplifyReviewModel::prepare()
{
    selected_ = idsOf(SimplifyDetection::regions(existing_));
    const auto background = std::find_if(existing_.begin(), existing_.end(), SimplifyDetection::isBackground);
    keepBackground_ = background == existing_.end();
    backgroundId_ = background != existing_.end() ? background->id : QUuid::createUuid();
    ready_ = true;
    if (image_.isNull())
        bitmap_.reset();
    else
        bitmap_ = image_;
    commit();
}

QList<SimplifyRegion> SimplifyReviewModel::allRegions() const
{
    QList<SimplifyRegion> result = SimplifyDetection::regions(existing_);
    const qsizetype existingCount = result.size();
    auto repeatsExisting = [&](const SimplifyRegion& r) {
        return std::any_of(result.begin(), result.begin() + existingCount,
                           [&](const SimplifyRegion& e) { return e.id == r.id || sameRect(e.rect, r.rect); });
    };
    for (const QList<SimplifyRegion>* list : {&regions_, &custom_}) {
        for (const SimplifyRegion& r : *list) {
            if (!repeatsExisting(r))
                result.append(r);
        }
    }
    return result;
}

Markup SimplifyReviewModel::stableMarkup(const Markup& generated) const
{
    const bool background = SimplifyDetection::isBackground(generated);
    if (!paletteChanged_) {
        const auto kept = std::find_if(existing_.begin(), existing_.end(), [&](const Markup& p) {
            return p.id == generated.id || (background && SimplifyDetection::isBackground(p));
        });
        if (kept != existing_.end())
            return *kept;
    }
    Markup result = generated;
    if (background)
        result.id = backgroundId_;
    return result;
}

std::optional<SimplifyRegion> SimplifyReviewModel::regionAt(const QPointF& point, const QList<SimplifyRegion>& regions)
{
    std::optional<SimplifyRegion> best;
    for (const SimplifyRegion& r : regions) {
        if (holds(r.rect, point) && (!best || UnitRects::area(r.rect) < UnitRects::area(best->rect)))
            best = r;
    }
    return best;
}

void SimplifyReviewModel::toggle(const SimplifyRegion& region)
{
    QList<QUuid> covering;
    for (const SimplifyRegion& r : allRegions()) {
        if (selected_.contains(r.id) && UnitRects::within(region.rect, r.rect))
            covering.append(r.id);
    }
    if (covering.isEmpty()) {
        selected_.insert(region.id);
    } else {
        for (const QUuid& id : covering)
            selected_.remove(id);
    }
    commit();
}

void SimplifyReviewModel::hover(std::optional<QPointF> point)
{
    std::optional<QUuid> now;
    if (point) {
        if (const std::optional<SimplifyRegion> r = regionAt(*point, allRegions()))
            now = r->id;
    }
    if (now == hovered_)
        return;
    hovered_ = now;
    emit changed();
}

void SimplifyReviewModel::drag(const QPointF& start, const QPointF& current)
{
    if (showOriginal_ || !drawArea_)
        return;
    dragStart_ = start;
    dragEnd_ = current;
    emit changed();
}

void SimplifyReviewModel::finishDrag(const QPointF& start, const QPointF& end)
{
    if (showOriginal_)
        return;
    if (drawArea_) {
        const QRectF area = UnitRects::spanned(start, end).intersected(QRectF(0, 0, 1, 1));
        if (!area.isEmpty() && area.width() > 0.005 && area.height() > 0.005) {
            if (areaMode_ == objectsInside) {
                const QList<SimplifyRegion> found = SimplifyDetection::objects(area, allRegions());
                selected_.unite(idsOf(found));
                noObjects_ = found.isEmpty();
            } else {
                const SimplifyRegion box{QUuid::createUuid(), area, QStringLiteral("panel")};
                custom_.append(box);
                selected_.insert(box.id);
                noObjects_ = false;
            }
        }
    } else if (const std::optional<SimplifyRegion> r = regionAt(end, allRegions())) {
        missedArea_ = false;
        toggle(*r);
    } else {
        missedArea_ = true;
    }
    dragStart_.reset();
    dragEnd_.reset();
    commit();
}

void SimplifyReviewModel::simplifyAll()
{
    selected_ = idsOf(allRegions());
    commit();
}

void SimplifyReviewModel::textOnly()
{
    QList<SimplifyRegion> texts = allRegions();
    texts.removeIf([](const SimplifyRegion& r) { return r.kind != u"text"; });
    selected_ = idsOf(texts);
    commit();
}

void SimplifyReviewModel::reset()
{
    selected_.clear();
    custom_.clear();
    keepBackground_ = true;
    commit();
}

void SimplifyReviewModel::done()
{
    cancel_();
}

void SimplifyReviewModel::setKeepBackground(bool keep)
{
    keepBackground_ = keep;
    commit();
}

void SimplifyReviewModel::setPalette(const QString& palette)
{
    if (palette == palette_)
        return;
    palette_ = palette;
    // From now on existing blocks take the new colours too.
    paletteChanged_ = true;
    commit();
}

void SimplifyReviewModel::setShowOriginal(bool show)
{
    showOriginal_ = show;
    emit changed();
}

void SimplifyReviewModel::setDrawArea(bool draw)
{
    drawArea_ = draw;
    emit changed();
}

void SimplifyReviewModel::setAreaMode(const QString& mode)
{
    areaMode_ = mode;
    emit changed();
}

SimplifyReviewModel::Message SimplifyReviewModel::message() const
{
    if (noObjects_ && drawArea_)
        return Message::noObjects;
    if (missedArea_ && !drawArea_)
        return Message::missedClick;
    return drawArea_ ? Message::dragHint : Message::clickHint;
}

std::optional<QRectF> SimplifyReviewModel::hoveredRect() const
{
    if (!hovered_)
        return std::nullopt;
    for (const SimplifyRegion& r : allRegions()) {
        if (r.id == *hovered_)
            return r.rect;
    }
    return std::nullopt;
}

std::optional<QRectF> SimplifyReviewModel::dragRect() const
{
    if (!drawArea_ || !dragStart_ || !dragEnd_)
        return std::nullopt;
    return UnitRects::spanned(*dragStart_, *dragEnd_);
}

// Recomputes the result; once prepared, a different result goes to the editor at once.
void SimplifyReviewModel::commit()
{
    QList<Markup> preview = SimplifyDetection::markups(allRegions(), selected_, !keepBackground_, palette_, bitmap_);
    for (Markup& m : preview)
        m = stableMarkup(m);
    const bool differs = preview != preview_;
    preview_ = std::move(preview);
    if (differs && ready_) {
        // A copy: the host may hand its blocks back (setExisting) before it returns.
        const QList<Markup> handed = preview_;
        apply_(handed);
    }
    emit changed();
}
