#include "guides/guide_step_card.h"

#include "guides/guide_edits.h"
#include "guides/guide_step_picture.h"
#include "guides/step_guide_recorder.h"
#include "widgets/editor_action_style.h"
#include "widgets/palette_icon.h"
#include "widgets/sheet_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* actionButton(const QString& text, const QString& symbol, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(PaletteIcon::icon(symbol), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    EditorActionStyle::attach(button, false);
    return button;
}

} // namespace

GuideStepCard::GuideStepCard(StepGuideRecorder& recorder, const QUuid& step, QWidget* parent)
    : QFrame(parent), recorder_(recorder), step_(step)
{
    setObjectName(QStringLiteral("stepCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    number_ = SheetText::label(QString(), SheetText::Style::headline, false, this);
    number_->setWordWrap(false);
    number_->setObjectName(QStringLiteral("stepNumber"));
    header->addWidget(number_);
    instruction_ = new QLineEdit(this);
    instruction_->setObjectName(QStringLiteral("stepInstruction"));
    instruction_->setPlaceholderText(QStringLiteral("Instruction"));
    instruction_->setAccessibleName(QStringLiteral("Instruction"));
    connect(instruction_, &QLineEdit::textEdited, this, &GuideStepCard::editInstruction);
    header->addWidget(instruction_, 1);
    up_ = actionButton(QStringLiteral("Up"), QStringLiteral("arrow.up"), "stepUp", this);
    down_ = actionButton(QStringLiteral("Down"), QStringLiteral("arrow.down"), "stepDown", this);
    remove_ = actionButton(QStringLiteral("Remove"), QStringLiteral("trash"), "stepRemove", this);
    auto move = [this](int offset) {
        StepGuide guide = recorder_.guide();
        guide.moveStep(step_, offset);
        recorder_.setGuide(std::move(guide));
    };
    connect(up_, &QPushButton::clicked, this, [move] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [move] { move(1); });
    connect(remove_, &QPushButton::clicked, this, [this] { recorder_.removeStep(step_); });
    header->addWidget(up_);
    header->addWidget(down_);
    header->addWidget(remove_);
    column->addLayout(header);

    draft_ = SheetText::label(QStringLiteral("Local AI draft. Review for accuracy."), SheetText::Style::caption, true,
                              this);
    draft_->setObjectName(QStringLiteral("stepDraftLine"));
    column->addWidget(draft_);

    picture_ = new GuideStepPicture([this](QPointF point) { moveTip(point); }, this);
    column->addWidget(picture_);
    hint_ = SheetText::label(
        QStringLiteral("Click the image to move the arrow tip. The number stays away from the target."),
        SheetText::Style::caption, true, this);
    hint_->setObjectName(QStringLiteral("stepPictureHint"));
    column->addWidget(hint_);
    connect(picture_, &GuideStepPicture::drawableChanged, this, [this](bool drawable) {
        picture_->setVisible(drawable);
        hint_->setVisible(drawable);
    });

    connect(&recorder_, &StepGuideRecorder::guideChanged, this, &GuideStepCard::refresh);
    refresh();
}

void GuideStepCard::refresh()
{
    const StepGuide& guide = recorder_.guide();
    qsizetype index = -1;
    for (qsizetype i = 0; i < guide.steps.size(); ++i)
        if (guide.steps[i].id == step_) {
            index = i;
            break;
        }
    if (index < 0) {
        // The step has gone; the list drops the card.
        instruction_->clear();
        return;
    }
    const GuideStep& step = guide.steps[index];
    number_->setText(QStringLiteral("Step %1").arg(index + 1));
    if (instruction_->text() != step.instruction) {
        const int cursor = instruction_->cursorPosition();
        instruction_->setText(step.instruction);
        instruction_->setCursorPosition(std::min<int>(cursor, int(step.instruction.size())));
    }
    up_->setEnabled(index > 0);
    down_->setEnabled(index < guide.steps.size() - 1);
    draft_->setVisible(step.isDraft());
    picture_->show(step, int(index) + 1, guide.markerStyle());
    picture_->setVisible(picture_->drawable());
    hint_->setVisible(picture_->drawable());
}

void GuideStepCard::editInstruction(const QString& text)
{
    StepGuide guide = recorder_.guide();
    if (GuideEdits::setInstruction(guide, step_, text))
        recorder_.setGuide(std::move(guide));
    // Text beyond the limit is cut at once, also when the stored instruction did not change.
    const QString stored = GuideEdits::instruction(recorder_.guide(), step_);
    if (instruction_->text() != stored) {
        const int cursor = instruction_->cursorPosition();
        instruction_->setText(stored);
        instruction_->setCursorPosition(std::min<int>(cursor, int(stored.size())));
    }
}

void GuideStepCard::moveTip(const QPointF& point)
{
    StepGuide guide = recorder_.guide();
    if (GuideEdits::moveClick(guide, step_, point))
        recorder_.setGuide(std::move(guide));
}

void GuideStepCard::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.06);
    painter.fillPath(EditorActionStyle::chipPath(QRectF(rect()), 12), fill);
    QFrame::paintEvent(event);
}
