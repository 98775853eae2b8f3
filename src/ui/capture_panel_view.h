#pragma once

#include "ui/capture_panel.h"

#include <QWidget>

#include <functional>
#include <optional>

class CaptureAreaView;
class CapturePreviewView;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class RecordingPresets;
class RecordingPresetsView;
class RecordingSettingsPanel;
class ScreenshotOptionsPanel;
class SegmentedPickerView;

// The capture page: the mode, the preview, the capture area with the start button, the side
// panel of the mode, and a footer that turns into the controls of a running capture.
class CapturePanelView : public QWidget {
    Q_OBJECT
public:
    // Why Local AI cannot draft guide instructions now; nothing when it can.
    using IntelligenceNote = std::function<std::optional<QString>()>;

    // `presets` must outlive the view.
    CapturePanelView(Defaults& defaults, SessionState& session, CapturePanel::Devices devices, RecordingPresets& presets,
                     IntelligenceNote intelligenceNote, QWidget* parent = nullptr);

    CapturePanel& panel() { return *panel_; }
    QPushButton* startButton() const { return start_; }
    QFrame* guidePopup() const { return guidePopup_; }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* header();
    QWidget* modeRow();
    QWidget* startRow();
    QWidget* footer();
    void showGuideOptions();

    CapturePanel* panel_ = nullptr;
    IntelligenceNote intelligenceNote_;
    SegmentedPickerView* mode_ = nullptr;
    QPushButton* stepGuide_ = nullptr;
    QFrame* guidePopup_ = nullptr;
    QCheckBox* guideIntelligence_ = nullptr;
    RecordingPresetsView* presets_ = nullptr;
    CapturePreviewView* preview_ = nullptr;
    CaptureAreaView* area_ = nullptr;
    QWidget* startRow_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* start_ = nullptr;
    ScreenshotOptionsPanel* screenshotOptions_ = nullptr;
    RecordingSettingsPanel* recordingSettings_ = nullptr;
    QStackedWidget* footer_ = nullptr;
    QLabel* scrollLabel_ = nullptr;
    QPushButton* addFrame_ = nullptr;
    QPushButton* finishScroll_ = nullptr;
    QLabel* recordingLabel_ = nullptr;
    QPushButton* pause_ = nullptr;
};
