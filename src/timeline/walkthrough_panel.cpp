#include "timeline/walkthrough_panel.h"

#include "model/timeline.h"
#include "timeline/keyed_rows_view.h"
#include "timeline/row_separator_view.h"
#include "timeline/walkthrough_editing.h"
#include "widgets/editor_action_style.h"
#include "widgets/palette_icon.h"
#include "widgets/sheet_text.h"

#include <QAbstractTextDocumentLayout>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The note's text field: grows from two to four lines, and Return finishes the edit rather
// than breaking the line (Shift+Return still does).
class NoteEdit : public QPlainTextEdit {
public:
    explicit NoteEdit(std::function<void()> submitted) : submitted_(std::move(submitted))
    {
        setObjectName(QStringLiteral("noteText"));
        setAccessibleName(QStringLiteral("Note text"));
        setPlaceholderText(QStringLiteral("Type the words to show in your video"));
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
        fit();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
            event->accept();
            submitted_();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        // The plain-text layout counts its size in lines.
        const double lines = document()->documentLayout()->documentSize().height();
        const int shown = std::clamp(int(std::ceil(lines)), 2, 4);
        // Lines are laid out at fractional heights; a pixel to spare keeps the last one from
        // calling up the scroll bar.
        const qreal text = shown * QFontMetricsF(font()).lineSpacing() + 2 * document()->documentMargin();
        const int height = int(std::ceil(text)) + 1 + 2 * frameWidth();
        if (height != this->height())
            setFixedHeight(height);
    }

    std::function<void()> submitted_;
};

// A time in seconds with one decimal in the user's locale. The range is wide so that the
// panel's limits decide, and only a committed value is reported, never the rounded display.
// It is a text field: no arrow key or wheel steps it, so nothing is written but what the user
// typed.
class TimeField : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    StepEnabled stepEnabled() const override { return StepNone; }
};

QDoubleSpinBox* timeField(const QString& name, const QString& objectName)
{
    auto* field = new TimeField;
    field->setObjectName(objectName);
    field->setAccessibleName(name);
    field->setDecimals(1);
    field->setRange(-1e6, 1e6);
    field->setKeyboardTracking(false);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000.0")) + 16);
    return field;
}

// What QDoubleSpinBox makes of a value at one decimal.
double shownTime(double seconds)
{
    return QString::number(seconds, 'f', 1).toDouble();
}

void showTime(QDoubleSpinBox* field, double seconds)
{
    // A field the user is typing in keeps its text until it commits; a value it already shows
    // (after rounding) is not set again, so the stored one stays exact.
    if (!std::isfinite(seconds) || shownTime(seconds) == field->value())
        return;
    const QSignalBlocker quiet(field);
    field->setValue(seconds);
}

} // namespace

// One cue: its start, remove, the note's text, its times and placing. It keeps the copy of
// the cue it was last shown, the fallback of its binding.
class WalkthroughControls::Row : public QFrame {
public:
    Row(WalkthroughControls& panel, const WalkthroughCue& cue) : panel_(panel), cue_(cue)
    {
        setObjectName(QStringLiteral("walkthroughCue"));
        setProperty("cueId", cue.id);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(8);
        separator_ = new RowSeparatorView;
        column->addWidget(separator_);

        auto* top = new QHBoxLayout;
        seek_ = new QPushButton;
        seek_->setObjectName(QStringLiteral("seek"));
        connect(seek_, &QPushButton::clicked, this, [this] {
            if (panel_.seek_)
                panel_.seek_(binding().get().start);
        });
        top->addWidget(seek_);
        top->addStretch();
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeCue"));
        remove->setIcon(PaletteIcon::icon(QStringLiteral("trash")));
        remove->setIconSize(QSize(16, 16));
        remove->setToolTip(QStringLiteral("Remove overlay"));
        remove->setAccessibleName(QStringLiteral("Remove overlay"));
        connect(remove, &QToolButton::clicked, this, [this] { panel_.removeCue(cue_); });
        top->addWidget(remove);
        column->addLayout(top);

        if (!panel_.clicks_) {
            QLabel* title = SheetText::label(QStringLiteral("Note text"), SheetText::Style::caption, false);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            column->addWidget(title);
            text_ = new NoteEdit([this] { panel_.finished(); });
            connect(text_, &QPlainTextEdit::textChanged, this, [this] { writeText(); });
            column->addWidget(text_);
            auto* update = new QPushButton(QStringLiteral("Update preview"));
            update->setObjectName(QStringLiteral("updatePreview"));
            connect(update, &QPushButton::clicked, this, [this] { panel_.finished(); });
            column->addWidget(update, 0, Qt::AlignLeft);
        }

        auto* times = new QHBoxLayout;
        times->setSpacing(6);
        times->addWidget(new QLabel(QStringLiteral("Start")));
        start_ = timeField(QStringLiteral("Start"), QStringLiteral("start"));
        wire(start_, &WalkthroughCue::start);
        times->addWidget(start_);
        if (!panel_.clicks_) {
            times->addSpacing(6);
            times->addWidget(new QLabel(QStringLiteral("End")));
            end_ = timeField(QStringLiteral("End"), QStringLiteral("end"));
            wire(end_, &WalkthroughCue::end);
            times->addWidget(end_);
        }
        times->addStretch();
        column->addLayout(times);

        auto* place = new QPushButton(QStringLiteral("Position in preview"));
        place->setObjectName(QStringLiteral("positionInPreview"));
        connect(place, &QPushButton::clicked, this, [this] {
            if (panel_.place_)
                panel_.place_(binding().get());
        });
        column->addWidget(place, 0, Qt::AlignLeft);
        EditorActionStyle::attachToRow(this);
        display(cue);
    }

    const WalkthroughCue& cue() const { return cue_; }
    void setSeparated(bool separated) { separator_->setVisible(separated); }

    // Shows the listed cue in the widgets the row already has.
    void display(const WalkthroughCue& cue)
    {
        cue_ = cue;
        const WalkthroughCue shown = binding().get();
        seek_->setText(Timeline::label(shown.start));
        showTime(start_, shown.start);
        if (end_)
            showTime(end_, shown.end);
        if (text_ && text_->toPlainText() != shown.text) {
            const QSignalBlocker quiet(text_);
            QTextCursor cursor = text_->textCursor();
            const int at = cursor.position();
            text_->setPlainText(shown.text);
            cursor = text_->textCursor();
            cursor.setPosition(std::min<int>(at, int(shown.text.size())));
            text_->setTextCursor(cursor);
        }
    }

private:
    ValueBinding<WalkthroughCue> binding() { return panel_.cueBinding(cue_); }

    void wire(QDoubleSpinBox* field, double WalkthroughCue::*time)
    {
        // Written when the field commits a value (Return or leaving it); Return
        // also finishes the edit.
        connect(field, &QDoubleSpinBox::valueChanged, this, [this, time](double seconds) {
            WalkthroughCue cue = binding().get();
            cue.*time = seconds;
            binding().set(cue);
            display(binding().get());
        });
        if (auto* line = field->findChild<QLineEdit*>())
            connect(line, &QLineEdit::returnPressed, this, [this] { panel_.finished(); });
    }

    void writeText()
    {
        WalkthroughCue cue = binding().get();
        cue.text = text_->toPlainText();
        binding().set(cue);
        display(binding().get());
    }

    WalkthroughControls& panel_;
    WalkthroughCue cue_;
    RowSeparatorView* separator_ = nullptr;
    QPushButton* seek_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QDoubleSpinBox* start_ = nullptr;
    QDoubleSpinBox* end_ = nullptr;
};

WalkthroughControls::WalkthroughControls(ValueBinding<CaptureProject> project, double time, bool clicks,
                                         std::function<void()> changed, std::function<void(double)> seek,
                                         std::function<void(const WalkthroughCue&)> place, QWidget* parent)
    : QWidget(parent), project_(std::move(project)), time_(time), clicks_(clicks), changed_(std::move(changed)),
      seek_(std::move(seek)), place_(std::move(place))
{
    setObjectName(clicks_ ? QStringLiteral("clickHighlights") : QStringLiteral("walkthroughLabels"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        SheetText::label(clicks_ ? QStringLiteral("Authored click highlights") : QStringLiteral("Walkthrough labels"),
                         SheetText::Style::headline, false));
    add_ = new QPushButton(clicks_ ? QStringLiteral("Add click at playhead") : QStringLiteral("Add step at playhead"));
    add_->setObjectName(QStringLiteral("addCue"));
    connect(add_, &QPushButton::clicked, this, &WalkthroughControls::addAtPlayhead);
    column->addWidget(add_, 0, Qt::AlignLeft);
    column->addWidget(
        SheetText::label(QStringLiteral("These overlays appear in the exported video. Originals stay unchanged."),
                         SheetText::Style::caption, true));
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("cues"));
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    column->addWidget(rows);
    EditorActionStyle::attachToRow(this);
    refresh();
}

WalkthroughControls::~WalkthroughControls() = default;

void WalkthroughControls::setTime(double time)
{
    time_ = time;
    add_->setEnabled(WalkthroughEditing::canAdd(project_.get().edits, time_));
}

void WalkthroughControls::refresh()
{
    const CaptureProject project = project_.get();
    add_->setEnabled(WalkthroughEditing::canAdd(project.edits, time_));
    const QList<WalkthroughCue> cues = WalkthroughEditing::listed(project.edits, clicks_);
    syncKeyedRows(rowsLayout_, rows_, cues, [this](const WalkthroughCue& cue) { return new Row(*this, cue); });
}

void WalkthroughControls::addAtPlayhead()
{
    CaptureProject project = project_.get();
    const std::optional<WalkthroughCue> cue = WalkthroughEditing::add(project, time_, clicks_);
    if (!cue)
        return;
    project_.set(project);
    refresh();
    finished();
    if (place_)
        place_(*cue);
}

void WalkthroughControls::removeCue(const WalkthroughCue& cue)
{
    CaptureProject project = project_.get();
    if (project.edits.walkthrough) {
        WalkthroughEditing::remove(project, cue.id);
        project_.set(project);
    }
    refresh();
    finished();
}

void WalkthroughControls::finished()
{
    if (changed_)
        changed_();
}

ValueBinding<WalkthroughCue> WalkthroughControls::cueBinding(const WalkthroughCue& cue)
{
    return {[this, cue] { return WalkthroughEditing::read(project_.get(), cue); },
            [this, cue](const WalkthroughCue& value) {
                CaptureProject project = project_.get();
                if (WalkthroughEditing::write(project, cue, value, clicks_))
                    project_.set(project);
            }};
}
