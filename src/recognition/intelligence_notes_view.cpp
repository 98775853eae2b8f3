#include "recognition/intelligence_notes_view.h"

#include "widgets/editor_action_style.h"
#include "recognition/intelligence_notes.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using SheetText::Style;

IntelligenceNotesView::IntelligenceNotesView(TextToolServices services, const QString& source, bool showsOptIn,
                                             std::function<void(const QString&)> applyTitle, QWidget* parent)
    : QWidget(parent), notes_(new IntelligenceNotes(services, source, showsOptIn, std::move(applyTitle), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    if (showsOptIn) {
        optIn_ = new QCheckBox(tr("Use Local AI"), this);
        connect(optIn_, &QCheckBox::toggled, notes_, &IntelligenceNotes::setEnabled);
        column->addWidget(optIn_);
    }
    column->addWidget(
        SheetText::label(tr("Create a draft from recognized text or generated captions. Review before using it. Nothing changes "
                            "automatically."),
                         Style::caption, true, this));
    availability_ = SheetText::label(QString(), Style::caption, false, this);
    column->addWidget(availability_);

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(SheetText::label(tr("Create"), Style::body, false, this));
    kind_ = new QComboBox(this);
    for (const IntelligenceNotes::Kind& kind : IntelligenceNotes::kinds())
        kind_->addItem(kind.label, kind.value);
    connect(kind_, &QComboBox::activated, this,
            [this](int index) { notes_->setKind(kind_->itemData(index).toString()); });
    kindRow->addWidget(kind_);
    kindRow->addStretch();
    column->addLayout(kindRow);

    emptyHint_ =
        SheetText::label(tr("Recognize screenshot text or generate video captions first."), Style::caption, false, this);
    column->addWidget(emptyHint_);

    generate_ = new QPushButton(tr("Generate draft"), this);
    connect(generate_, &QPushButton::clicked, notes_, &IntelligenceNotes::generate);
    column->addWidget(generate_, 0, Qt::AlignLeft);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(200);
    column->addWidget(progress_);
    cancel_ = new QPushButton(tr("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, notes_, &IntelligenceNotes::cancel);
    column->addWidget(cancel_, 0, Qt::AlignLeft);

    result_ = new QPlainTextEdit(this);
    result_->setMinimumHeight(100);
    result_->setFixedHeight(170);
    connect(result_, &QPlainTextEdit::textChanged, this, [this] { notes_->setResult(result_->toPlainText()); });
    column->addWidget(result_);
    resultRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(resultRow_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* copy = new QPushButton(tr("Copy draft"), resultRow_);
    connect(copy, &QPushButton::clicked, notes_, &IntelligenceNotes::copyDraft);
    row->addWidget(copy);
    useAsName_ = new QPushButton(tr("Use as capture name"), resultRow_);
    connect(useAsName_, &QPushButton::clicked, notes_, &IntelligenceNotes::useAsCaptureName);
    row->addWidget(useAsName_);
    row->addStretch();
    column->addWidget(resultRow_);

    problem_ = SheetText::label(QString(), Style::caption, true, this);
    column->addWidget(problem_);

    EditorActionStyle::attachToRow(this);
    connect(notes_, &IntelligenceNotes::changed, this, &IntelligenceNotesView::refresh);
    refresh();
}

IntelligenceNotesView::~IntelligenceNotesView() = default;

void IntelligenceNotesView::setSource(const QString& source)
{
    notes_->setSource(source);
}

void IntelligenceNotesView::hideEvent(QHideEvent* event)
{
    // Leaving the screen stops a running draft; a minimized window is still there.
    if (!event->spontaneous())
        notes_->cancel();
    QWidget::hideEvent(event);
}

void IntelligenceNotesView::refresh()
{
    const IntelligenceNotes& n = *notes_;
    if (optIn_) {
        const QSignalBlocker quiet(optIn_);
        optIn_->setChecked(n.enabled());
    }
    const auto message = n.availabilityMessage();
    availability_->setVisible(message.has_value());
    availability_->setText(message.value_or(QString()));
    {
        const QSignalBlocker quiet(kind_);
        kind_->setCurrentIndex(kind_->findData(n.kind()));
    }
    kind_->setEnabled(!n.busy());
    emptyHint_->setVisible(n.source().isEmpty());
    generate_->setEnabled(n.canGenerate());
    progress_->setVisible(n.busy());
    cancel_->setVisible(n.busy());
    const bool hasResult = !n.result().isEmpty();
    result_->setVisible(hasResult);
    resultRow_->setVisible(hasResult);
    if (result_->toPlainText() != n.result()) {
        const QSignalBlocker quiet(result_);
        result_->setPlainText(n.result());
    }
    useAsName_->setVisible(n.resultKind() == QLatin1String("title"));
    problem_->setVisible(n.problem().has_value());
    problem_->setText(n.problem().value_or(QString()));
}
