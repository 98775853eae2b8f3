#pragma once

#include "recognition/redaction_review_model.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QWidget;

// The sheet in which the user picks which suggested areas become solid redactions: the
// screenshot with every area outlined and numbered, one switch per area, and the apply and
// cancel actions. Opened window-modal over the editor. It never closes itself: `apply` and
// `cancel` (also reached with Escape or the window's close button) decide, and close it with
// close(), hide(), accept() or reject() when they see fit.
class RedactionReview final : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const QList<RedactionSuggestion>&)>;

    RedactionReview(QImage image, QList<RedactionSuggestion> suggestions, Apply apply, std::function<void()> cancel,
                    QWidget* parent = nullptr);
    ~RedactionReview() override;

    const RedactionReviewModel& model() const { return model_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setSelected(const QUuid& id, bool on);
    void applySelected();
    void run(const std::function<void()>& action);

    RedactionReviewModel model_;
    Apply apply_;
    std::function<void()> cancel_;
    QWidget* areas_;
    QPushButton* applyButton_;
    bool inAction_ = false;
};
