#include "guides/guide_step_card_list.h"

#include "guides/guide_step_card.h"
#include "guides/step_guide_recorder.h"

#include <QSet>
#include <QVBoxLayout>

GuideStepCardList::GuideStepCardList(StepGuideRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("stepCards"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(24);
    column_->addStretch(1);
    connect(&recorder_, &StepGuideRecorder::guideChanged, this, &GuideStepCardList::sync);
    sync();
}

QList<GuideStepCard*> GuideStepCardList::cards() const
{
    QList<GuideStepCard*> list;
    for (const QUuid& id : order_)
        list.append(cards_.value(id));
    return list;
}

void GuideStepCardList::sync()
{
    QList<QUuid> order;
    for (const GuideStep& step : recorder_.guide().steps)
        order.append(step.id);
    if (order == order_)
        return; // an edit inside the steps: each card follows it itself
    const QSet<QUuid> wanted(order.cbegin(), order.cend());
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        // Later: the card's own Remove button may be what is running now.
        GuideStepCard* gone = it.value();
        column_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
        it = cards_.erase(it);
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        GuideStepCard*& card = cards_[order[i]];
        if (!card)
            card = new GuideStepCard(recorder_, order[i], this);
        // Taking a card out and putting it back where it belongs keeps moved cards and
        // their pictures.
        column_->removeWidget(card);
        column_->insertWidget(int(i), card);
    }
    order_ = std::move(order);
}
