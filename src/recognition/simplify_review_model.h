#pragma once

#include "model/markup.h"
#include "recognition/simplify_region.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The state of the simplify review, apart from any widget: which regions become blocks, the
// boxes the user drew, the palette and background choice, what the pointer is over, and the
// simplify markups that result. Every change of those markups after prepare() reaches
// `apply` at once, so the editor always carries what the review shows. Points are fractions
// of the shown picture, origin at its top-left corner.
class SimplifyReviewModel final : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(const QList<Markup>&)>;

    enum class Message { clickHint, missedClick, dragHint, noObjects };

    static inline const QString objectsInside = QStringLiteral("Objects inside");
    static inline const QString oneBox = QStringLiteral("One box");

    // `existing` are the picture's current simplify markups, in their order.
    SimplifyReviewModel(QImage image, QList<SimplifyRegion> regions, QList<Markup> existing, Apply apply,
                        std::function<void()> cancel, QObject* parent = nullptr);

    // The picture's simplify markups as they are now; the host passes them whenever they
    // change (after `apply`, undo or redo), as it passed them at the start.
    void setExisting(QList<Markup> existing);
    const QList<Markup>& existing() const { return existing_; }

    // Loads the starting state: the blocks already on the picture are chosen, the background
    // choice follows theirs. From here on changes of the result reach `apply`.
    void prepare();

    // The existing blocks, then the detected regions and drawn boxes that repeat none of them.
    QList<SimplifyRegion> allRegions() const;
    // The simplify markups the picture should carry.
    const QList<Markup>& previewMarkups() const { return preview_; }
    // An existing block stays as it was (its colours included) until the palette changes.
    Markup stableMarkup(const Markup& generated) const;
    // The smallest region holding `point` (the earlier on equal areas).
    static std::optional<SimplifyRegion> regionAt(const QPointF& point, const QList<SimplifyRegion>& regions);
    // Clicking a block restores the picture there, an enclosing chosen block included;
    // clicking elsewhere on a region chooses it.
    void toggle(const SimplifyRegion& region);

    void hover(std::optional<QPointF> point);
    void drag(const QPointF& start, const QPointF& current);
    void finishDrag(const QPointF& start, const QPointF& end);

    void simplifyAll();
    void textOnly();
    void reset();
    void done();

    void setKeepBackground(bool keep);
    void setPalette(const QString& palette);
    void setShowOriginal(bool show);
    void setDrawArea(bool draw);
    void setAreaMode(const QString& mode);

    const QImage& image() const { return image_; }
    const QSet<QUuid>& selected() const { return selected_; }
    const QList<SimplifyRegion>& custom() const { return custom_; }
    bool keepBackground() const { return keepBackground_; }
    const QString& palette() const { return palette_; }
    std::optional<QUuid> hovered() const { return hovered_; }
    bool showOriginal() const { return showOriginal_; }
    bool drawArea() const { return drawArea_; }
    const QString& areaMode() const { return areaMode_; }
    bool ready() const { return ready_; }
    QUuid backgroundId() const { return backgroundId_; }
    Message message() const;
    // The hovered region's rectangle, drawn while the picture shows the blocks.
    std::optional<QRectF> hoveredRect() const;
    // The area being dragged, while "Select area" is on.
    std::optional<QRectF> dragRect() const;

signals:
    void changed();

private:
    void commit();

    QImage image_;
    QList<SimplifyRegion> regions_;
    QList<Markup> existing_;
    Apply apply_;
    std::function<void()> cancel_;

    QSet<QUuid> selected_;
    QList<SimplifyRegion> custom_;
    bool keepBackground_ = true;
    QString palette_ = QStringLiteral("Match screenshot");
    std::optional<QImage> bitmap_;
    std::optional<QUuid> hovered_;
    bool missedArea_ = false;
    bool showOriginal_ = false;
    bool drawArea_ = false;
    QString areaMode_ = objectsInside;
    bool paletteChanged_ = false;
    bool noObjects_ = false;
    QUuid backgroundId_ = QUuid::createUuid();
    bool ready_ = false;
    std::optional<QPointF> dragStart_, dragEnd_;

    QList<Markup> preview_;
};
