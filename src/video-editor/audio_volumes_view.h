#pragma once

#include <QList>
#include <QWidget>

#include <utility>

class QLabel;
class QSlider;
class VideoEditorState;

// The volumes of the recorded audio tracks: the microphone first, then the computer audio,
// each only when recorded. A slider writes while it moves; the preview's mix follows when
// the edit ends (the release, or each keyboard step), which commits it.
class AudioVolumesView : public QWidget {
    Q_OBJECT
public:
    explicit AudioVolumesView(VideoEditorState& state, QWidget* parent = nullptr);

    // Shows the tracks and volumes as the project holds them now.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* volumeBlock(const QString& title, const QString& symbol, QSlider* slider);
    void drawSymbols();

    VideoEditorState& state_;
    QWidget* microphone_ = nullptr;
    QSlider* microphoneSlider_ = nullptr;
    QWidget* system_ = nullptr;
    QSlider* systemSlider_ = nullptr;
    QLabel* none_ = nullptr;
    // The track symbols, drawn again in the text colour when the palette changes.
    QList<std::pair<QLabel*, QString>> symbols_;
};
