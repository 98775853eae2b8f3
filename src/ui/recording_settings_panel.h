#pragma once

#include <QWidget>

class CapturePanel;
class ClickEffectsControls;
class InputLevelMeterView;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class SegmentedPickerView;

// The side panel in Recording mode: audio, camera and click settings of the next recording,
// the step guide beside it, the preview problem and the device refresh.
class RecordingSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit RecordingSettingsPanel(CapturePanel& panel, QWidget* parent = nullptr);

    void refresh();
    void refreshDevices();
    void refreshLevel();
    // The camera effects help, open beside its button.
    QFrame* effectsPopup() const { return effectsPopup_; }

private:
    QWidget* audioTab();
    QWidget* cameraTab();
    QWidget* clicksTab();
    void showEffectsHelp();

    CapturePanel& panel_;
    SegmentedPickerView* tabs_ = nullptr;
    QWidget* audio_ = nullptr;
    QWidget* camera_ = nullptr;
    QWidget* clicks_ = nullptr;

    QCheckBox* microphone_ = nullptr;
    QWidget* microphoneDetails_ = nullptr;
    QComboBox* input_ = nullptr;
    InputLevelMeterView* meter_ = nullptr;
    QCheckBox* systemAudio_ = nullptr;

    QCheckBox* cameraToggle_ = nullptr;
    QWidget* cameraDetails_ = nullptr;
    QComboBox* cameraPicker_ = nullptr;
    QComboBox* layout_ = nullptr;
    QComboBox* corner_ = nullptr;
    QWidget* overlaySize_ = nullptr;
    QLabel* overlayFigure_ = nullptr;
    QSlider* overlaySlider_ = nullptr;
    QPushButton* effects_ = nullptr;
    QPushButton* effectsHelp_ = nullptr;
    QFrame* effectsPopup_ = nullptr;

    ClickEffectsControls* clickControls_ = nullptr;

    QCheckBox* guide_ = nullptr;
    QLabel* typingNote_ = nullptr;
    QLabel* problem_ = nullptr;
};
