#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class VideoEditorState;

// "Add a click note": the words to show at a recorded click. Window-modal over the editor,
// open while the state says so; Escape and Cancel close it and keep the text as it was.
class ClickNoteSheet : public QDialog {
    Q_OBJECT
public:
    ClickNoteSheet(VideoEditorState& state, QWidget* parent);

    // Opens a sheet over `editor` whenever the state starts showing the note, and closes it
    // when the state stops.
    static void attach(VideoEditorState& state, QWidget* editor);

    void reject() override;

private:
    void refresh();

    VideoEditorState& state_;
    QPlainTextEdit* text_ = nullptr;
    QToolButton* add_ = nullptr;
};
