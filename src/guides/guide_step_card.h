#pragma once

#include <QFrame>
#include <QUuid>

class GuideStepPicture;
class QLabel;
class QLineEdit;
class QPushButton;
class StepGuideRecorder;

// One step of the open guide in the editor: its number, its instruction to edit, Up, Down
// and Remove, the draft line when the language model wrote the instruction, and the marked
// screenshot, a click on which moves the pointer's tip. The card keeps no copy of the step:
// it reads and writes the recorder's guide by the step's id and follows every change of it.
class GuideStepCard final : public QFrame {
    Q_OBJECT
public:
    GuideStepCard(StepGuideRecorder& recorder, const QUuid& step, QWidget* parent = nullptr);

    const QUuid& step() const { return step_; }

    QLineEdit* instructionField() const { return instruction_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* removeButton() const { return remove_; }
    QLabel* draftLine() const { return draft_; }
    GuideStepPicture* picture() const { return picture_; }
    QLabel* hint() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows the step as the recorder's guide now holds it.
    void refresh();
    void editInstruction(const QString& text);
    void moveTip(const QPointF& point);

    StepGuideRecorder& recorder_;
    QUuid step_;
    QLabel* number_;
    QLineEdit* instruction_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* remove_;
    QLabel* draft_;
    GuideStepPicture* picture_;
    QLabel* hint_;
};
