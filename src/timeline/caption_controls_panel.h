#pragma once

#include "model/capture_project.h"
#include "platform/task.h"
#include "widgets/value_binding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class CaptionTranscriber;
class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QSlider;
class QVBoxLayout;

// The captions section of the video editor's inspector: makes captions from a recording's
// speech, decides whether and how they are drawn, lets the user correct their words, and
// saves those of the kept video as a SubRip file. It keeps no project of its own: it reads
// and writes the host's working copy through `project` and calls `changed` once per
// finished edit; undo and saving are the host's. Main thread only.
class CaptionControls : public QWidget {
    Q_OBJECT
public:
    // Asks where to save the subtitles, proposing `fileName`; nothing when the user cancelled.
    using SaveLocationAsker = std::function<std::optional<QString>(const QString& fileName)>;

    // `folder` is the recording package the project's media file names are in; `seek` moves
    // the host's playhead to a time on the recording's own clock.
    CaptionControls(ValueBinding<CaptureProject> project, QString folder, CaptionTranscriber& transcriber,
                    std::function<void()> changed, std::function<void(double)> seek, QWidget* parent = nullptr);
    ~CaptionControls() override;

    // Replaces the save dialog (tests answer it themselves).
    void setSaveLocationAsker(SaveLocationAsker asker) { askSaveLocation_ = std::move(asker); }

    // Shows what the project holds now; the host calls it after changing the project itself.
    void refresh();

    const QString& source() const { return source_; }
    const QString& localeID() const { return localeID_; }
    const QStringList& locales() const { return locales_; }
    bool generating() const { return generating_; }
    const std::optional<QString>& problem() const { return problem_; }
    // The identifiers the "Language" picker offers, in order.
    QStringList languageOptions() const;
    // The dialog asking before captions are replaced, while it is open.
    QMessageBox* replaceConfirmation() const { return confirmation_; }

    // Each showing of the section: the speech source goes back to the microphone (or to the
    // computer audio without one) and the supported languages are read again.
    void loadLanguages();
    // "Generate captions" at once, "Regenerate captions…" after asking.
    void requestCaptions();
    // Transcribes the chosen track into the project's captions; nothing while one runs.
    void generate();
    // Stops a running transcription quietly; the captions stay as they were.
    void cancelGeneration();
    // Saves the captions of the kept video as SubRip, after asking where.
    void exportSubtitles();

    // The current locale as a transcription language ("en_US").
    static QString currentLocaleID();
    // What the picker shows for a locale identifier: its name, else the identifier itself.
    static QString languageTitle(const QString& identifier);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Task<void> runGeneration(QString audio, QString locale, double offset);
    void editProject(const std::function<void(CaptureProject&)>& change, bool commit);
    void editStyle(const std::function<void(CaptionStyle&)>& change, bool commit);
    void rebuildCaptionRows();
    void refreshCaptionTexts();
    QWidget* captionRow(const VideoCaption& caption);
    void fitToText(class QPlainTextEdit* edit);
    void writeCaptionText(const QUuid& id, const QString& text);
    std::optional<VideoCaption> captionWithID(const QUuid& id) const;
    void commit();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ValueBinding<CaptureProject> project_;
    QString folder_;
    CaptionTranscriber& transcriber_;
    std::function<void()> changed_;
    std::function<void(double)> seek_;
    SaveLocationAsker askSaveLocation_;

    QString source_ = QStringLiteral("microphone");
    QString localeID_;
    QStringList locales_;
    bool generating_ = false;
    std::optional<QString> problem_;
    std::optional<Task<void>> job_;
    std::optional<QString> availability_;
    QList<QUuid> shownRows_;

    QWidget* speech_ = nullptr;
    QComboBox* sourcePicker_ = nullptr;
    QLabel* availabilityText_ = nullptr;
    QWidget* transcribing_ = nullptr;
    QComboBox* languagePicker_ = nullptr;
    QWidget* progress_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QLabel* noSpeech_ = nullptr;
    QWidget* captionsPart_ = nullptr;
    QCheckBox* showCaptions_ = nullptr;
    QComboBox* positionPicker_ = nullptr;
    QComboBox* colorPicker_ = nullptr;
    QCheckBox* background_ = nullptr;
    QSlider* sizeSlider_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* problemText_ = nullptr;
    QMessageBox* confirmation_ = nullptr;
};
