#include "guides/guide_recording_controls_view.h"

#include "guides/step_guide_recorder.h"
#include "widgets/editor_action_style.h"
#include "widgets/plain_tool_tip.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

GuideRecordingControlsView::GuideRecordingControlsView(StepGuideRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder)
{
    setFixedWidth(viewWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);

    headline_ = new QLabel(this);
    QFont headlineFont = headline_->font();
    headlineFont.setBold(true);
    headlineFont.setPointSizeF(headlineFont.pointSizeF() * 1.15);
    headline_->setFont(headlineFont);

    status_ = new QLabel(this);
    QFont captionFont = status_->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    status_->setFont(captionFont);
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three lines always, so the buttons never move under the pointer.
    status_->setFixedHeight(QFontMetrics(captionFont).lineSpacing() * statusLines);

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    // Four chips and their gaps just fit the column; none may be squeezed.
    row->setSpacing(4);
    pause_ = new QPushButton(buttons);
    addStep_ = new QPushButton(QStringLiteral("Add step"), buttons);
    save_ = new QPushButton(QStringLiteral("Save"), buttons);
    finish_ = new QPushButton(buttons);
    EditorActionStyle::attach(finish_, true);
    for (QPushButton* button : {pause_, addStep_, save_}) {
        EditorActionStyle::attach(button, false);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch();
    row->addWidget(finish_, 0, Qt::AlignVCenter);
    // The panel's small controls: four of them share one row of the narrow panel.
    QFont controlFont = save_->font();
    controlFont.setPointSizeF(controlFont.pointSizeF() * 0.8);
    for (QPushButton* button : {pause_, addStep_, save_, finish_}) {
        button->setFont(controlFont);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    column->addWidget(headline_);
    column->addWidget(status_);
    column->addWidget(buttons);
    column->addStretch();

    connect(pause_, &QPushButton::clicked, &recorder_, &StepGuideRecorder::togglePause);
    connect(addStep_, &QPushButton::clicked, &recorder_, &StepGuideRecorder::addManualStep);
    connect(save_, &QPushButton::clicked, &recorder_, &StepGuideRecorder::saveNow);
    connect(finish_, &QPushButton::clicked, &recorder_, &StepGuideRecorder::finishRecording);
    for (auto changed : {&StepGuideRecorder::pausedChanged, &StepGuideRecorder::finishingChanged,
                         &StepGuideRecorder::guideChanged, &StepGuideRecorder::problemChanged,
                         &StepGuideRecorder::statusChanged})
        connect(&recorder_, changed, this, &GuideRecordingControlsView::refresh);
    refresh();
}

void GuideRecordingControlsView::refresh()
{
    const bool paused = recorder_.paused();
    const bool finishing = recorder_.finishing();
    headline_->setText(paused ? QStringLiteral("Step recorder paused")
                              : QStringLiteral("Recording steps • %1").arg(recorder_.guide().steps.size()));
    const QString text = recorder_.problem().isEmpty() ? recorder_.status() : recorder_.problem();
    status_->setText(cutToLines(text, status_->font(), viewWidth - 2 * padding, statusLines));
    status_->setToolTip(plainToolTip(text));
    pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    pause_->setEnabled(!finishing);
    addStep_->setEnabled(!paused && !finishing);
    finish_->setText(finishing ? QStringLiteral("Finishing…") : QStringLiteral("Stop and edit"));
    finish_->setEnabled(!finishing);
}

QString GuideRecordingControlsView::cutToLines(const QString& text, const QFont& font, int width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList kept;
    int lastStart = 0;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        kept.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more)
        return text;
    // The last line takes the rest, cut with an ellipsis.
    kept.last() = QFontMetrics(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
    return kept.join(QLatin1Char('\n'));
}
