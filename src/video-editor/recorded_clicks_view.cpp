#include "video-editor/recorded_clicks_view.h"

#include "model/timeline.h"
#include "video-editor/inspector_section_view.h"
#include "video-editor/video_editor_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

RecordedClicksView::RecordedClicksView(VideoEditorState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("recordedClicks"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    count_ = InspectorSection::note(QStringLiteral("clickCount"), QString(), true, this);
    column->addWidget(count_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(4);
    column->addLayout(rowsLayout_);
    refresh();
}

RecordedClicksView::Row RecordedClicksView::makeRow(int index)
{
    auto* widget = new QWidget(this);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    Row row{widget, InspectorSection::button(QStringLiteral("clickTime-%1").arg(index), QString(), widget),
            InspectorSection::button(QStringLiteral("addNote-%1").arg(index), QStringLiteral("Add note"), widget)};
    // The row reads its click when pressed: the list may have changed since it was built.
    connect(row.time, &QToolButton::clicked, this, [this, index] {
        const QList<RecordedClick> clicks = state_.project().clicks.value_or(QList<RecordedClick>{});
        if (index < clicks.size())
            state_.seekToClick(clicks.at(index));
    });
    connect(row.note, &QToolButton::clicked, this, [this, index] {
        const QList<RecordedClick> clicks = state_.project().clicks.value_or(QList<RecordedClick>{});
        if (index < clicks.size())
            state_.beginClickNote(clicks.at(index));
    });
    line->addWidget(row.time);
    line->addStretch(1);
    line->addWidget(row.note);
    rowsLayout_->addWidget(widget);
    return row;
}

void RecordedClicksView::refresh()
{
    const CaptureProject& project = state_.project();
    const QList<RecordedClick> clicks = project.clicks.value_or(QList<RecordedClick>{});
    count_->setText(QString::number(clicks.size())
                    + QStringLiteral(" captured clicks. Add a highlight below even when no clicks were captured."));
    while (rows_.size() > clicks.size())
        delete rows_.takeLast().widget;
    while (rows_.size() < clicks.size())
        rows_.append(makeRow(int(rows_.size())));
    for (qsizetype i = 0; i < clicks.size(); ++i) {
        const RecordedClick& click = clicks.at(i);
        rows_[i].time->setText(Timeline::label(click.time));
        rows_[i].note->setEnabled(project.edits.start <= click.time && click.time < project.edits.end);
    }
}
