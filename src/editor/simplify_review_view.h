#pragma once

#include "model/markup.h"
#include "recognition/simplify_region.h"

#include <QImage>
#include <QWidget>

#include <functional>

class EditorActionStyle;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class SimplifyReviewModel;
class SimplifyCanvas;

// Where the user picks the parts of a screenshot that become simplify blocks: a toolbar, the
// palette and background options, and the picture with the chosen blocks drawn in. The
// editor shows it in place of its canvas. Every change of the blocks reaches `apply` at once,
// and the editor hands its simplify markups back through model().setExisting() when they change;
// "Done" calls `cancel`, which closes it. The state lives in SimplifyReviewModel.
class SimplifyReview final : public QWidget {
    Q_OBJECT
public:
    SimplifyReview(QImage image, QList<SimplifyRegion> regions, QList<Markup> existing,
                   std::function<void(const QList<Markup>&)> apply, std::function<void()> cancel,
                   QWidget* parent = nullptr);
    ~SimplifyReview() override;

    SimplifyReviewModel& model() const { return *model_; }
    // The area the picture takes inside the canvas, in this widget's coordinates.
    QRect pictureRect() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    SimplifyReviewModel* model_;
    EditorActionStyle* plainStyle_;
    EditorActionStyle* onStyle_;
    QPushButton* selectArea_;
    QPushButton* compare_;
    QComboBox* palette_;
    QCheckBox* keepBackground_;
    QWidget* areaPicker_;
    QComboBox* areaMode_;
    SimplifyCanvas* canvas_;
    QLabel* message_;
};
