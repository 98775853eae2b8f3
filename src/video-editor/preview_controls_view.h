#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QSlider;
class QToolButton;
class VideoEditorState;

// The playback panel floating at the bottom of the preview: the scrubber over a row of back
// five seconds, play or pause, forward five seconds, the time, and the expand button. White
// on a dark rounded ground; it fades out and takes no clicks while the editor hides it.
class PreviewControlsView : public QWidget {
    Q_OBJECT
public:
    // The scrubber's steps over its whole range.
    static constexpr int scrubberSteps = 100000;

    explicit PreviewControlsView(VideoEditorState& state, QWidget* parent = nullptr);

    // Follows the editor's state.
    void refresh();
    // Whether the panel is meant to be seen (the fade may still be running).
    bool shownByState() const { return shown_; }
    QSlider& scrubber() const { return *scrubber_; }
    QToolButton* button(const QString& objectName) const;
    QLabel& timeLabel() const { return *time_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QToolButton* makeButton(const QString& objectName, const QString& symbol);
    void fade(bool shown);

    VideoEditorState& state_;
    QSlider* scrubber_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* expand_ = nullptr;
    QLabel* time_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QPropertyAnimation* animation_ = nullptr;
    bool shown_ = true;
    bool playingShown_ = false;
    bool expandedShown_ = false;
};
