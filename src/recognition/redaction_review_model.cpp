#include "recognition/redaction_review_model.h"

void RedactionReviewModel::setSelected(const QUuid& id, bool on)
{
    if (on)
        selected_.insert(id);
    else
        selected_.remove(id);
}

QList<RedactionSuggestion> RedactionReviewModel::chosen() const
{
    QList<RedactionSuggestion> result;
    for (const RedactionSuggestion& s : suggestions_) {
        if (selected_.contains(s.id))
            result.append(s);
    }
    return result;
}
