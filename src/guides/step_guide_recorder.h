#pragma once

#include "capture/capture_source.h"
#include "guides/guide_action_context.h"
#include "guides/guide_file_entry.h"
#include "guides/guide_step.h"
#include "guides/step_guide.h"
#include "platform/task.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Defaults;
class GuideAccessibility;
class GuideFileAsker;
class GuideFileWriter;
class GuideInputMonitor;
class LanguageModel;
class RecordingClickMonitor;
class TextRecognizer;

// What the recorder reaches beyond its files: the recent list's store, the language model
// that drafts instructions and the desktop's accessibility. All must outlive the recorder.
struct StepGuideServices {
    Defaults& defaults;
    LanguageModel& model;
    GuideAccessibility& accessibility;
};

// What a guide recording watches and reads. All must outlive the recorder.
struct GuideRecordingServices {
    // The guide's own click watch: a watch shared with a video's would end the video's.
    RecordingClickMonitor& clicks;
    GuideInputMonitor& typing;
    // One still of a source's area, taken with Kelvoran's own panels off the screen.
    std::function<Task<QImage>(CaptureSource)> screenshot;
    // Reads the text beside clicks on controls without a readable label; none skips that.
    TextRecognizer* recognizer = nullptr;
    // Shows the floating recorder panel; it closes when the object goes.
    std::function<std::unique_ptr<QObject>()> showPanel;
};

// The guide controller: holds the open guide and reports the outcome of guide commands in
// `status` (success) and `problem` (failure; empty when there is none). A command leaves the
// other text as it was. Lives on the main thread.
class StepGuideRecorder : public QObject {
    Q_OBJECT
public:
    // The key of the recent-guides list in the defaults.
    static inline const QString recentKey = QStringLiteral("stepGuideFiles.v1");
    static constexpr qsizetype recentLimit = 100;

    // `asker` answers the commands' questions about files; it must outlive the recorder.
    // Without services only the editing and export commands work.
    explicit StepGuideRecorder(GuideFileAsker* asker = nullptr, QObject* parent = nullptr);
    // Loads the recent list; data that cannot be decoded gives an empty one.
    StepGuideRecorder(GuideFileAsker* asker, StepGuideServices services, QObject* parent = nullptr);
    ~StepGuideRecorder() override;

    const StepGuide& guide() const { return guide_; }
    // The views edit the open guide in place through this.
    void setGuide(StepGuide guide);

    // The guide workspace shows the editor (true) or the organizer.
    bool showingEditor() const { return showingEditor_; }
    void showOrganizer();
    void setShowingEditor(bool showing);
    // Newest first, at most recentLimit rows, one per path.
    const QList<GuideFileEntry>& recent() const { return recent_; }
    // The file the open guide is saved to; absent while no guide file is open.
    const std::optional<QString>& destination() const { return destination_; }
    // A guide recording runs (also while it finishes).
    bool recording() const { return recording_; }
    // Actions are ignored until resumed.
    bool paused() const { return paused_; }
    // Finishing was asked for; the running and queued captures still end.
    bool finishing() const { return finishing_; }
    // Actions not yet turned into steps: the queue and the one being captured.
    int pendingActions() const { return pendingActions_; }

    // The longest queue of actions waiting while a step is captured.
    static constexpr qsizetype queueLimit = 10;
    // The longer side of a recorded step's picture, in pixels, at most.
    static constexpr int stepImageSide = 1600;

    using ScreenshotProvider = std::function<Task<QImage>()>;
    // Without them only the editing, file and export commands work.
    void setRecordingServices(GuideRecordingServices services);
    // Records clicks and typing in `source` into the open guide, which the caller has made
    // ready (startNewGuide or prepareToContinue). Without a provider the pictures come from
    // the recording services' screenshot; `finish` is called once when the recording ended.
    void beginRecording(const CaptureSource& source, bool showsPanel, ScreenshotProvider screenshot = {},
                        std::function<void()> finish = {});
    // One action in a source; ignored unless recording and not paused.
    void handleAction(const GuideActionContext& context, const CaptureSource& source);
    void pauseRecording();
    // Pauses, or resumes a paused recording.
    void togglePause();
    // A step for the last clicked point, to describe by hand.
    void addManualStep();
    // Stops watching and ends the recording once every action taken so far is a step.
    void finishRecording();

    // The scale a recorded picture of `size` is stored at.
    static QSize stepImageSize(QSize size);

    // Writes the open guide to its file, whole, and moves it to the front of the recent
    // list. False, with `problem` set, when nothing could be written; a guide that an open
    // would refuse is never written, and the last good file stays.
    bool save();
    // A save the user asked for: on success the problem goes and the status says so.
    void saveNow();
    // The editor's save after each change: queued for the open guide's file and written off
    // the main thread, the latest change winning. A failure sets `problem` when it is known.
    void autosave();
    // Waits until every save of the open guide's file has reached it.
    void finishWrites();
    // Puts the open guide's file at the front of the recent list.
    void remember();
    // Forgets the rows of that entry's file; the file and the open guide stay.
    void remove(const GuideFileEntry& entry);

    // Asks for a new guide file and opens an empty guide in it. False when nothing started.
    bool startNewGuide();
    // Whether more steps may be recorded into the open guide now.
    bool prepareToContinue();

    // Opens a guide from the recent list, the open panel, or a path.
    void open(const GuideFileEntry& entry);
    void openGuide();
    void open(const QString& path);
    // Opens the guide a recording links to. The link is outside input: only an absolute
    // path to a regular .kelvguide file, not a link, is opened. True when the guide opened.
    bool openLinkedGuide(const QByteArray& bookmark);
    // The open guide's file as a bookmark; absent when none is open.
    std::optional<QByteArray> guideBookmark() const;

    // Gives the guide a new title and its file the matching name.
    void rename(const QString& title);
    // Import a picture as the logo, or as a new last step.
    void chooseLogo();
    void addScreenshotStep();

    // Drafts the instructions of the guide's recorded steps with the language model, one
    // step at a time, saving after each. Never overwrites an instruction edited meanwhile.
    bool drafting() const { return drafting_; }
    void draftInstructions();
    void cancelDrafting();

    // The last removed step, kept for one undo, and the position it was removed from.
    const std::optional<GuideStep>& removedStep() const { return removedStep_; }
    qsizetype removedIndex() const { return removedIndex_; }

    const QString& problem() const { return problem_; }
    void setProblem(QString problem);
    const QString& status() const { return status_; }
    void setStatus(QString status);

    // Removes the first step with `id` and remembers it in place of any earlier one.
    void removeStep(const QUuid& id);
    // Puts the remembered step back where it was, or last when the guide has become shorter.
    void restoreRemovedStep();

    // Asks for a folder and writes a new folder into it: the Markdown file and one marked
    // PNG per step. Earlier pictures stay when a later step fails.
    void exportMarkdown();
    // Ask for a file and write the guide's PDF or HTML page there; nothing is written when
    // a step cannot be drawn.
    void exportPDF();
    void exportHTML();

signals:
    void recordingChanged();
    void pausedChanged();
    void finishingChanged();
    void pendingActionsChanged();
    void guideChanged();
    void showingEditorChanged();
    void recentChanged();
    void draftingChanged();
    void removedStepChanged();
    void problemChanged();
    void statusChanged();

private:
    // Reads, checks and shows the file; the problem names the failure.
    void openFile(const QString& path, bool refuseLinks);
    // The guide and its file become the open ones together; observers hear of it once,
    // after both changed, so nothing writes the new guide over the old file.
    void adopt(StepGuide guide, const QString& path);
    void setRecent(QList<GuideFileEntry> entries);
    void storeRecent();
    void forget(const QString& path);
    // Whether guides may read controls now, after asking to turn the desktop's accessibility
    // on; when not, `problem` says why (`offProblem` when it stayed off).
    enum class Access { ready, turnedOn, refused };
    Access ensureAccessibility(const QString& offProblem);
    Task<> draftSteps(QList<GuideStep> steps);
    void endDrafting();

    struct QueuedAction {
        CaptureSource source;
        GuideActionContext context;
    };
    void setRecording(bool value);
    void setPaused(bool value);
    void setFinishing(bool value);
    void setPendingActions(int value);
    void clickedAt(quint64 session, double x, double y);
    Task<> captureAction(GuideActionContext context, CaptureSource source, quint64 generation, quint64 captureID);
    Task<QImage> takeScreenshot(const CaptureSource& source);
    QUuid appendStep(const GuideActionContext& context, QByteArray imagePNG);
    bool refineStep(const QUuid& step, const QString& createdWith, const GuideActionContext& context);
    void captureFinished(quint64 captureID);
    void endFinishing();

    void startWriter();

    // Every write of a guide file goes through it, so an older save never lands last.
    std::unique_ptr<GuideFileWriter> writer_;
    GuideFileAsker* asker_ = nullptr;
    Defaults* defaults_ = nullptr;
    LanguageModel* model_ = nullptr;
    GuideAccessibility* accessibility_ = nullptr;
    bool showingEditor_ = false;
    QList<GuideFileEntry> recent_;
    std::optional<QString> destination_;
    bool recording_ = false;
    bool paused_ = false;
    bool finishing_ = false;
    int pendingActions_ = 0;
    std::optional<GuideRecordingServices> recordingServices_;
    ScreenshotProvider screenshotProvider_;
    std::function<void()> finish_;
    std::optional<CaptureSource> currentSource_;
    QList<QueuedAction> queued_;
    std::unique_ptr<QObject> panel_;
    Task<> capture_;
    bool capturing_ = false;
    // A result is used only under the generation it started in; only the latest capture
    // may end the capture and start the next queued action.
    quint64 generation_ = 0;
    quint64 captureID_ = 0;
    quint64 clickSession_ = 0; // clicks queued by an earlier start are dropped
    bool drafting_ = false;
    Task<> draftTask_;
    StepGuide guide_;
    std::optional<GuideStep> removedStep_;
    qsizetype removedIndex_ = 0;
    QString problem_;
    QString status_;
};
