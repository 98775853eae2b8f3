#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// The rubber band of one selection overlay, in the overlay's own coordinates (points, origin
// at the top-left corner). Knows nothing of widgets, so its rules can be checked directly.
class RegionSelectorDrag {
public:
    explicit RegionSelectorDrag(std::optional<double> ratio = std::nullopt) : ratio_(ratio) {}

    std::optional<double> ratio() const { return ratio_; }
    std::optional<QPointF> anchor() const { return anchor_; }
    QRectF selection() const { return selection_; }

    // A press starts a new drag and drops what was selected before.
    void press(QPointF point);
    // Follows the pointer, stopping at the edges of `bounds`; nothing happens before a press.
    void drag(QPointF pointer, const QRectF& bounds);
    // What a release reports: the selection when it is more than 8 points each way, else
    // nothing, and the small selection stays drawn until the next press.
    std::optional<QRectF> release() const;

    // The text of the hint pill for the current selection.
    QString hintText() const;

private:
    std::optional<double> ratio_;
    std::optional<QPointF> anchor_;
    QRectF selection_;
};
