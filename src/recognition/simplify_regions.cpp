#include "recognition/simplify_detection.h"

#include "platform/awaitables.h"
#include "recognition/text_recognition.h"
#include "recognition/unit_rects.h"

#include <algorithm>
#include <cmath>

namespace {

// The objects, then the text lines that no object covers by more than half.
QList<SimplifyRegion> combined(const QList<QRectF>& objects, const QList<QRectF>& texts)
{
    QList<SimplifyRegion> result;
    for (const QRectF& o : objects)
        result.append({QUuid::createUuid(), o, QStringLiteral("graphic")});
    for (const QRectF& t : texts) {
        const bool covered = std::any_of(objects.begin(), objects.end(), [&](const QRectF& o) {
            return UnitRects::overlapArea(t, o) > 0.5 * UnitRects::area(t);
        });
        if (!covered)
            result.append({QUuid::createUuid(), t, QStringLiteral("text")});
    }
    return result;
}

} // namespace

Task<QList<SimplifyRegion>> SimplifyDetection::regions(TextRecognizer& recognizer, QImage image)
{
    QList<QRectF> texts = co_await TextRecognition::textRegions(recognizer, image);
    // By reference: both live in this frame until the work is done, and GCC 12 destroys the
    // captured copies of a lambda made inside a co_await expression once too often.
    QList<QRectF> objects = co_await onWorker([&image, &texts] { return objectRects(image, texts); });
    co_return combined(objects, texts);
}

QList<SimplifyRegion> SimplifyDetection::objects(const QRectF& area, const QList<SimplifyRegion>& regions)
{
    QList<SimplifyRegion> inside;
    for (const SimplifyRegion& r : regions) {
        if (UnitRects::within(r.rect, area))
            inside.append(r);
    }
    QList<SimplifyRegion> result;
    for (const SimplifyRegion& e : inside) {
        const bool holdsSmaller = std::any_of(inside.begin(), inside.end(), [&](const SimplifyRegion& p) {
            return p.id != e.id && UnitRects::within(p.rect, e.rect)
                   && UnitRects::area(p.rect) < 0.95 * UnitRects::area(e.rect);
        });
        if (!holdsSmaller)
            result.append(e);
    }
    return result;
}

bool SimplifyDetection::isBackground(const Markup& markup)
{
    return markup.tool == MarkupTool::simplify && markup.style && markup.style->simplifyKind == u"background";
}

QList<SimplifyRegion> SimplifyDetection::regions(const QList<Markup>& markups)
{
    QList<SimplifyRegion> result;
    for (const Markup& m : markups) {
        if (m.tool != MarkupTool::simplify || isBackground(m) || m.points.isEmpty())
            continue;
        const QRectF rect = UnitRects::spanned(m.points.first(), m.points.last());
        const QString kind = m.style && m.style->simplifyKind ? *m.style->simplifyKind : QStringLiteral("text");
        result.append({m.id, rect, kind});
    }
    return result;
}
