#include "guides/step_guide_editor_view.h"

#include "guides/guide_branding_panel.h"
#include "guides/guide_marker_style_row.h"
#include "guides/guide_step_card_list.h"
#include "guides/guide_validation.h"
#include "guides/step_guide_recorder.h"
#include "model/text_characters.h"
#include "recognition/intelligence_consent.h"
#include "widgets/editor_action_style.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QPushButton* actionButton(const QString& text, QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    EditorActionStyle::attach(button, false);
    return button;
}

void paintRed(QLabel* label)
{
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x37, 0x2f));
    label->setPalette(red);
}

} // namespace

StepGuideEditor::StepGuideEditor(StepGuideRecorder& recorder, Services services,
                                 std::function<void()> continueRecording, QWidget* parent)
    : QWidget(parent), recorder_(recorder), services_(std::move(services)),
      continueRecording_(std::move(continueRecording))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("editorColumn"));
    outer->addWidget(column_);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    // Toolbar.
    auto* toolbar = new QHBoxLayout;
    QPushButton* allGuides = actionButton(QStringLiteral("All guides"), column_, QStringLiteral("allGuides"));
    connect(allGuides, &QPushButton::clicked, this, [this] { recorder_.showOrganizer(); });
    toolbar->addWidget(allGuides);
    toolbar->addSpacing(6);
    toolbar->addWidget(SheetText::label(QStringLiteral("Step guide"), SheetText::Style::title, false, column_));
    toolbar->addStretch(1);
    undoRemove_ = actionButton(QStringLiteral("Undo remove"), column_, QStringLiteral("undoRemove"));
    connect(undoRemove_, &QPushButton::clicked, this, [this] { recorder_.restoreRemovedStep(); });
    toolbar->addWidget(undoRemove_);
    QPushButton* save = actionButton(QStringLiteral("Save"), column_, QStringLiteral("save"));
    save->setToolTip(QStringLiteral("Save (Ctrl+S)"));
    connect(save, &QPushButton::clicked, this, [this] { recorder_.saveNow(); });
    toolbar->addWidget(save);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (!recorder_.recording())
            recorder_.saveNow();
    });

    QPushButton* addSteps = actionButton(QStringLiteral("Add steps"), column_, QStringLiteral("addSteps"));
    auto* addMenu = new QMenu(addSteps);
    connect(addMenu->addAction(QStringLiteral("Continue recording…")), &QAction::triggered, this, [this] {
        if (continueRecording_)
            continueRecording_();
    });
    connect(addMenu->addAction(QStringLiteral("Add screenshot…")), &QAction::triggered, this,
            [this] { recorder_.addScreenshotStep(); });
    addSteps->setMenu(addMenu);
    toolbar->addWidget(addSteps);
    exportMenu_ = actionButton(QStringLiteral("Export"), column_, QStringLiteral("export"));
    auto* exports = new QMenu(exportMenu_);
    connect(exports->addAction(QStringLiteral("PDF document…")), &QAction::triggered, this,
            [this] { recorder_.exportPDF(); });
    connect(exports->addAction(QStringLiteral("HTML web guide…")), &QAction::triggered, this,
            [this] { recorder_.exportHTML(); });
    connect(exports->addAction(QStringLiteral("Markdown + images…")), &QAction::triggered, this,
            [this] { recorder_.exportMarkdown(); });
    exportMenu_->setMenu(exports);
    toolbar->addWidget(exportMenu_);
    column->addLayout(toolbar);

    // Drafting.
    auto* drafting = new QHBoxLayout;
    intelligence_ = new QCheckBox(QStringLiteral("Use Local AI for guide instructions"), column_);
    intelligence_->setObjectName(QStringLiteral("intelligence"));
    connect(intelligence_, &QCheckBox::toggled, this, [this](bool on) {
        services_.consent.setEnabled(on);
        if (!on)
            recorder_.cancelDrafting();
    });
    connect(&services_.consent, &IntelligenceConsent::changed, this, [this] {
        unavailable_ = services_.availability ? services_.availability() : std::nullopt;
        refresh();
    });
    drafting->addWidget(intelligence_);
    drafting->addSpacing(8);
    draftingProgress_ = new QProgressBar(column_);
    draftingProgress_->setRange(0, 0);
    draftingProgress_->setTextVisible(false);
    draftingProgress_->setFixedSize(60, 8);
    drafting->addWidget(draftingProgress_);
    cancelDrafting_ = actionButton(QStringLiteral("Cancel drafting"), column_, QStringLiteral("cancelDrafting"));
    connect(cancelDrafting_, &QPushButton::clicked, this, [this] { recorder_.cancelDrafting(); });
    drafting->addWidget(cancelDrafting_);
    draft_ = actionButton(QStringLiteral("Draft instructions"), column_, QStringLiteral("draftInstructions"));
    connect(draft_, &QPushButton::clicked, this, [this] { recorder_.draftInstructions(); });
    drafting->addWidget(draft_);
    drafting->addStretch(1);
    column->addLayout(drafting);
    availability_ = SheetText::label(QString(), SheetText::Style::caption, true, column_);
    availability_->setObjectName(QStringLiteral("availability"));
    column->addWidget(availability_);

    // Title.
    auto* titleRow = new QHBoxLayout;
    title_ = new QLineEdit(column_);
    title_->setObjectName(QStringLiteral("title"));
    title_->setPlaceholderText(QStringLiteral("Guide title"));
    SheetText::setStyle(title_, SheetText::Style::title2);
    connect(title_, &QLineEdit::textEdited, this, &StepGuideEditor::titleEdited);
    connect(title_, &QLineEdit::textChanged, this, &StepGuideEditor::refresh);
    connect(title_, &QLineEdit::returnPressed, this, [this] { recorder_.rename(title_->text()); });
    titleRow->addWidget(title_, 1);
    rename_ = actionButton(QStringLiteral("Rename"), column_, QStringLiteral("rename"));
    connect(rename_, &QPushButton::clicked, this, [this] { recorder_.rename(title_->text()); });
    titleRow->addWidget(rename_);
    branding_ = actionButton(QStringLiteral("Branding && details"), column_, QStringLiteral("branding"));
    connect(branding_, &QPushButton::clicked, this, [this] { setShowBranding(!showBranding_); });
    titleRow->addWidget(branding_);
    column->addLayout(titleRow);

    // The marker style row and the branding panel.
    column->addWidget(new GuideMarkerStyleRow(recorder_, column_));
    brandingPanel_ = new GuideBrandingPanel(recorder_, column_);
    brandingPanel_->setObjectName(QStringLiteral("brandingPanel"));
    brandingPanel_->hide();
    column->addWidget(brandingPanel_);

    column->addWidget(SheetText::label(QStringLiteral("Click instructions to edit. Review each screenshot for private "
                                                      "information before exporting. Guides save as you edit."),
                                       SheetText::Style::caption, false, column_));
    problem_ = SheetText::label(QString(), SheetText::Style::body, false, column_);
    problem_->setObjectName(QStringLiteral("problem"));
    paintRed(problem_);
    column->addWidget(problem_);

    auto* cards = new QScrollArea(column_);
    cards->setObjectName(QStringLiteral("stepCardScroll"));
    cards->setWidgetResizable(true);
    cards->setFrameShape(QFrame::NoFrame);
    cards->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cards->setWidget(new GuideStepCardList(recorder_, cards));
    column->addWidget(cards, 1);

    status_ = SheetText::label(QString(), SheetText::Style::caption, false, column_);
    status_->setObjectName(QStringLiteral("status"));
    column->addWidget(status_);

    connect(&recorder_, &StepGuideRecorder::guideChanged, this, &StepGuideEditor::guideChanged);
    for (auto changed : {&StepGuideRecorder::recordingChanged, &StepGuideRecorder::draftingChanged,
                         &StepGuideRecorder::removedStepChanged, &StepGuideRecorder::problemChanged,
                         &StepGuideRecorder::statusChanged})
        connect(&recorder_, changed, this, &StepGuideEditor::refresh);

    // The title field starts from the guide's title.
    shownTitle_ = recorder_.guide().title;
    title_->setText(shownTitle_);
    unavailable_ = services_.availability ? services_.availability() : std::nullopt;
    refresh();
}

QString StepGuideEditor::draftTitle() const
{
    return title_->text();
}

void StepGuideEditor::titleEdited(const QString& text)
{
    // Longer titles are cut while they are typed, counted as the user sees characters.
    const QString kept = TextCharacters::leading(text, GuideValidation::maximumTitleCharacters);
    if (kept != text) {
        const int cursor = std::min(title_->cursorPosition(), int(kept.size()));
        title_->setText(kept);
        title_->setCursorPosition(cursor);
    }
}

void StepGuideEditor::guideChanged()
{
    // Any change is written at once; a failure shows up as the recorder's problem.
    recorder_.autosave();
    // A new title, from a rename or another guide, replaces what was typed.
    if (recorder_.guide().title != shownTitle_) {
        shownTitle_ = recorder_.guide().title;
        title_->setText(shownTitle_);
    }
    refresh();
}

void StepGuideEditor::setShowBranding(bool show)
{
    showBranding_ = show;
    brandingPanel_->setVisible(show);
}

void StepGuideEditor::refresh()
{
    const StepGuide& guide = recorder_.guide();
    const bool hasSteps = !guide.steps.isEmpty();
    column_->setEnabled(!recorder_.recording());
    undoRemove_->setVisible(recorder_.removedStep().has_value());
    exportMenu_->setEnabled(hasSteps);

    const bool consent = services_.consent.enabled();
    if (intelligence_->isChecked() != consent) {
        const QSignalBlocker block(intelligence_);
        intelligence_->setChecked(consent);
    }
    const std::optional<QString>& reason = unavailable_;
    const bool drafting = recorder_.drafting();
    draftingProgress_->setVisible(drafting);
    cancelDrafting_->setVisible(drafting);
    draft_->setVisible(!drafting);
    draft_->setEnabled(consent && hasSteps && !reason);
    availability_->setText(reason.value_or(QString()));
    availability_->setVisible(reason.has_value());

    rename_->setEnabled(title_->text() != guide.title);
    problem_->setText(recorder_.problem());
    problem_->setVisible(!recorder_.problem().isEmpty());
    status_->setText(recorder_.status());
}
