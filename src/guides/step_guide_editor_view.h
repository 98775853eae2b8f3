#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class IntelligenceConsent;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class StepGuideRecorder;

// The editing screen of the open guide: toolbar, drafting, title, marker style and branding,
// the step cards and the status line. Every change of the guide is saved at once. Its own
// state is the title being typed and whether the branding panel shows.
class StepGuideEditor final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // The setting that allows the language model; every switch of it goes through here.
        IntelligenceConsent& consent;
        // Why the language model cannot be used now; nothing when it can.
        std::function<std::optional<QString>()> availability;
    };

    StepGuideEditor(StepGuideRecorder& recorder, Services services, std::function<void()> continueRecording,
                    QWidget* parent = nullptr);

    QString draftTitle() const;
    bool showsBranding() const { return showBranding_; }

private:
    void refresh();
    void titleEdited(const QString& text);
    void guideChanged();
    void setShowBranding(bool show);

    StepGuideRecorder& recorder_;
    Services services_;
    std::function<void()> continueRecording_;
    bool showBranding_ = false;
    QString shownTitle_;
    std::optional<QString> unavailable_; // asked when shown and when the setting changes
    QWidget* column_ = nullptr;
    QPushButton* undoRemove_ = nullptr;
    QPushButton* exportMenu_ = nullptr;
    QCheckBox* intelligence_ = nullptr;
    QPushButton* draft_ = nullptr;
    QProgressBar* draftingProgress_ = nullptr;
    QPushButton* cancelDrafting_ = nullptr;
    QLabel* availability_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* branding_ = nullptr;
    QWidget* brandingPanel_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* status_ = nullptr;
};
