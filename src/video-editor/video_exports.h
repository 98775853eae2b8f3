#pragma once

#include "model/capture_project.h"
#include "platform/task.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class VideoEditorState;
class VideoExportEngine;

// What the exports need of the application: its error and notice lines, its exporting flag,
// and the library's record of a capture. It outlives every export.
class VideoExportHost {
public:
    virtual ~VideoExportHost() = default;
    virtual void showError(const QString& text) = 0;
    virtual void showNotice(const QString& text) = 0;
    // Clears the notice line when it still shows `text`.
    virtual void withdrawNotice(const QString& text) = 0;
    // True while any export runs: quitting and updates wait for it.
    virtual void setExporting(bool exporting) = 0;
    // The folder holding the recording's track files.
    virtual QString projectFolder(const CaptureProject& project) const = 0;
    // The library's current record of the capture `id`, when it still holds one.
    virtual std::optional<CaptureProject> currentProject(const QUuid& id) const = 0;
    virtual void saveProject(const CaptureProject& project) = 0;
    // The folders exports are writing into, kept across runs: an export cut short leaves
    // its temporary file there for the next start to remove. Without a place to keep them,
    // only the next export into the same folder does.
    virtual QStringList exportFolders() const { return {}; }
    virtual void setExportFolders(const QStringList& folders) { Q_UNUSED(folders); }
};

// The running exports of the video editor. The application keeps it, so an export outlives
// the editor that started it: the file is still delivered, the notice shown and the capture
// renamed in the library. Each export reports to its editor while that exists. The
// application's exporting flag stays raised while any export runs. Main thread only.
class VideoExports : public QObject {
    Q_OBJECT
public:
    // The MP4 export's progress is read this often.
    static constexpr int pollInterval = 150; // ms

    VideoExports(VideoExportEngine& engine, VideoExportHost& host, QObject* parent = nullptr);
    ~VideoExports() override;

    // Starts exporting `editor`'s recording, as it is now, to `destination`; its later
    // edits do not change what is written. The player pauses and the edits are committed
    // first.
    void start(VideoEditorState& editor, bool gif, const QString& destination);
    // Exports and holds that are running.
    int running() const { return running_; }
    // An open editor: a finished export renames its capture through it, so its working copy
    // does not save the old name back.
    void attach(VideoEditorState& editor);

    // Keeps the application's exporting flag raised until the matching release.
    void hold();
    void release();

    // Removes what exports cut short (a crash, a kill) left in the folders they were
    // writing into. The program does this once, at its start.
    Task<void> removeLeftovers();

signals:
    // An export ended, however it ended.
    void finished();

private:
    class Job;
    // An earlier export's "exported" notice would read as news of the one now started or
    // cancelled.
    void withdrawExportedNotices();
    Task<void> run(Job& job);
    Task<void> work(Job& job);
    void rememberFolder(const QString& folder);
    void forgetFolder(const QString& folder);

    VideoExportEngine& engine_;
    VideoExportHost& host_;
    std::list<std::unique_ptr<Job>> jobs_;
    QList<QPointer<VideoEditorState>> editors_;
    int running_ = 0;
};

// The export sheet's "Choose file…": asks where to write the file (`ask` answers with a path
// or nothing when the user cancelled) and starts the export there. A cancelled question
// changes nothing.
using ExportLocationAsker = std::function<std::optional<QString>(const QString& suggestedName, bool gif)>;
void chooseExportDestination(VideoEditorState& editor, VideoExports& exports, bool gif, const ExportLocationAsker& ask);

// The length of an export of `project` in composition ticks, counted as the composer lays
// the kept sections back to back (so 2.2 to 32.2 s is exactly 30 s).
qint64 exportedTicks(const CaptureProject& project);

// The sentence of a finished export: the kind followed by where to find the file.
QString exportedNotice(bool gif);
