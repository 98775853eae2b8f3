#include "video-editor/click_note_sheet.h"

#include "video-editor/video_editor_state.h"
#include "widgets/editor_action_style.h"
#include "widgets/sheet_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int sheetWidth = 420;

} // namespace

ClickNoteSheet::ClickNoteSheet(VideoEditorState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("clickNoteSheet"));
    setWindowTitle(QStringLiteral("Add a click note"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(SheetText::label(QStringLiteral("Add a click note"), SheetText::Style::title2, false, this));
    column->addWidget(SheetText::label(QStringLiteral("Type the words you want to appear in the video at this click."),
                                       SheetText::Style::body, true, this));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("clickNoteText"));
    text_->setAccessibleName(QStringLiteral("Click note text"));
    text_->setPlaceholderText(QStringLiteral("For example: Choose Next to continue"));
    text_->setTabChangesFocus(true);
    text_->setFixedWidth(sheetWidth - 48);
    text_->setPlainText(state_.noteText());
    // Three lines tall, growing to five as the text wraps.
    const int line = text_->fontMetrics().lineSpacing();
    const int frame = 2 * (text_->frameWidth() + int(text_->document()->documentMargin()));
    const auto fitLines = [this, line, frame] {
        const int lines = std::clamp(int(text_->document()->size().height()), 3, 5);
        if (text_->height() != lines * line + frame)
            text_->setFixedHeight(lines * line + frame);
    };
    fitLines();
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { state_.setNoteText(text_->toPlainText()); });
    // The field wraps its lines; their count is known once the layout has the field's width.
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(text_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, fitLines);
    column->addWidget(text_);
    column->addWidget(SheetText::label(QStringLiteral("The note appears for up to 3 seconds. You can edit its text, "
                                                      "timing and position under Walkthrough."),
                                       SheetText::Style::caption, true, this));

    auto* row = new QHBoxLayout;
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("cancelNote"));
    cancel->setText(QStringLiteral("Cancel"));
    EditorActionStyle::attach(cancel, false);
    connect(cancel, &QToolButton::clicked, this, &ClickNoteSheet::reject);
    row->addWidget(cancel);
    row->addStretch(1);
    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("addNote"));
    add_->setText(QStringLiteral("Add to video"));
    EditorActionStyle::attach(add_, true);
    connect(add_, &QToolButton::clicked, &state_, &VideoEditorState::addClickNote);
    row->addWidget(add_);
    column->addLayout(row);

    connect(&state_, &VideoEditorState::changed, this, &ClickNoteSheet::refresh);
    refresh();
    text_->setFocus();
}

void ClickNoteSheet::reject()
{
    // The state closes the sheet; the text stays for the state to keep or clear.
    state_.setShowingNote(false);
}

void ClickNoteSheet::refresh()
{
    if (text_->toPlainText() != state_.noteText()) {
        const QSignalBlocker quiet(text_);
        text_->setPlainText(state_.noteText());
    }
    add_->setEnabled(state_.canAddClickNote());
}

void ClickNoteSheet::attach(VideoEditorState& state, QWidget* editor)
{
    auto sheet = std::make_shared<QPointer<ClickNoteSheet>>();
    QObject::connect(&state, &VideoEditorState::changed, editor, [&state, editor, sheet] {
        if (state.showingNote() && !*sheet) {
            *sheet = new ClickNoteSheet(state, editor);
            (*sheet)->open();
        } else if (!state.showingNote() && *sheet) {
            ClickNoteSheet* closing = *sheet;
            *sheet = nullptr;
            closing->hide();
            closing->deleteLater();
        }
    });
}
