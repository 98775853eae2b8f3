#pragma once

#include "recognition/redaction_suggestion.h"

#include <QList>
#include <QSet>
#include <QUuid>

// What the redaction review has chosen: the suggestions the user switched on, one by one.
// Nothing is chosen at first.
class RedactionReviewModel {
public:
    explicit RedactionReviewModel(QList<RedactionSuggestion> suggestions) : suggestions_(std::move(suggestions)) {}

    // In detection order; a suggestion's number is its position plus one.
    const QList<RedactionSuggestion>& suggestions() const { return suggestions_; }

    bool isSelected(const QUuid& id) const { return selected_.contains(id); }
    void setSelected(const QUuid& id, bool on);
    bool canApply() const { return !chosen().isEmpty(); }
    // The suggestions switched on, in list order whatever order they were switched on in.
    QList<RedactionSuggestion> chosen() const;

private:
    QList<RedactionSuggestion> suggestions_;
    QSet<QUuid> selected_;
};
