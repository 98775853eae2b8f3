#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class VideoEditorState;

// The clicks noted during the recording: how many there are, and a row per click, in stored
// order, with its time (a press seeks there) and "Add note". A click outside the kept video
// cannot carry a note. Rows are keyed by position and updated in place.
class RecordedClicksView : public QWidget {
    Q_OBJECT
public:
    explicit RecordedClicksView(VideoEditorState& state, QWidget* parent = nullptr);

    // Shows the project's clicks and trim as they are now.
    void refresh();

private:
    struct Row {
        QWidget* widget;
        QToolButton* time;
        QToolButton* note;
    };
    Row makeRow(int index);

    VideoEditorState& state_;
    QLabel* count_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<Row> rows_;
};
