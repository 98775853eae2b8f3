#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class GuideStepCard;
class QVBoxLayout;
class StepGuideRecorder;

// The column of step cards of the open guide, in step order, for a scroll area. Cards are
// kept by step id, so a moved step keeps its card and its drawn picture; a card draws its
// picture only once it is scrolled into view.
class GuideStepCardList final : public QWidget {
    Q_OBJECT
public:
    explicit GuideStepCardList(StepGuideRecorder& recorder, QWidget* parent = nullptr);

    // The cards in their current order.
    QList<GuideStepCard*> cards() const;

private:
    void sync();

    StepGuideRecorder& recorder_;
    QVBoxLayout* column_;
    QHash<QUuid, GuideStepCard*> cards_;
    QList<QUuid> order_;
};
