#include "video-editor/video_exports.h"

#include "model/kelv_error.h"
#include "model/timeline.h"
#include "platform/awaitables.h"
#include "platform/export_temporary.h"
#include "platform/file_delivery.h"
#include "video-editor/preview_player.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_export_engine.h"
#include "video/video_composer.h"

#include <QFileInfo>
#include <QTimer>

#include <stop_token>

namespace {

// An MP4 of this many ticks or fewer is refused before the encoder starts.
constexpr qint64 shortestMovie = compositionTimeScale / 20;

} // namespace

// One export: what it writes, where to, and the editor it reports to while that exists.
class VideoExports::Job : public QObject {
public:
    QPointer<VideoEditorState> editor;
    CaptureProject project;
    bool gif = false;
    QString destination;
    QString folder; // the destination's
    std::unique_ptr<ExportTemporary> file;
    QString temporary;
    bool ended = false;
    std::unique_ptr<MovieExport> movie;
    std::stop_source stop;
    QTimer poll;
    Task<void> work;
    bool delivering = false;

    void cancel()
    {
        stop.request_stop();
        if (movie)
            movie->cancelExport();
        // Once the file is being put in place only the stop is heard: a delivery that got
        // as far as its last step is finished, not thrown away half done.
        if (!delivering)
            work.cancel();
    }
};

VideoExports::VideoExports(VideoExportEngine& engine, VideoExportHost& host, QObject* parent)
    : QObject(parent), engine_(engine), host_(host)
{
}

VideoExports::~VideoExports()
{
    for (const std::unique_ptr<Job>& job : jobs_)
        job->cancel();
}

void VideoExports::hold()
{
    if (++running_ == 1)
        host_.setExporting(true);
}

void VideoExports::release()
{
    if (running_ == 0)
        return;
    if (--running_ == 0)
        host_.setExporting(false);
}

void VideoExports::attach(VideoEditorState& editor)
{
    editors_.removeAll(nullptr);
    if (!editors_.contains(&editor))
        editors_.append(&editor);
}

void VideoExports::start(VideoEditorState& editor, bool gif, const QString& destination)
{
    attach(editor);
    editor.player().pause();
    editor.commit();
    hold();
    editor.setExporting(true);
    editor.setExportProgress(0);
    withdrawExportedNotices();

    auto owned = std::make_unique<Job>();
    Job& job = *owned;
    job.editor = &editor;
    job.project = editor.project();
    job.gif = gif;
    job.destination = destination;
    job.folder = QFileInfo(destination).absolutePath();
    job.poll.setInterval(pollInterval);
    connect(&editor, &VideoEditorState::exportCancelRequested, &job, [this, &job] {
        withdrawExportedNotices();
        job.cancel();
    });
    jobs_.push_back(std::move(owned));
    run(job);
}

void VideoExports::withdrawExportedNotices()
{
    host_.withdrawNotice(exportedNotice(false));
    host_.withdrawNotice(exportedNotice(true));
}

namespace {

// Runs `end` however the frame it lives in is left.
struct JobEnd {
    std::function<void()> end;
    ~JobEnd() { end(); }
};

// The writers name the file they write, which the user never sees: the error names the file
// chosen, and a disk that filled up is said so.
KelvError writeFailure(const KelvError& error, const QString& temporary, const QString& destination)
{
    if (const std::optional<QString> full = FileDelivery::noRoomFor(destination))
        return KelvError(*full);
    return KelvError(QString(error.message()).replace(QFileInfo(temporary).fileName(), QFileInfo(destination).fileName()));
}

} // namespace

void VideoExports::rememberFolder(const QString& folder)
{
    QStringList folders = host_.exportFolders();
    if (folders.contains(folder))
        return;
    folders.append(folder);
    host_.setExportFolders(folders);
}

void VideoExports::forgetFolder(const QString& folder)
{
    for (const std::unique_ptr<Job>& job : jobs_) {
        if (!job->ended && job->folder == folder)
            return;
    }
    QStringList folders = host_.exportFolders();
    if (folders.removeAll(folder) > 0)
        host_.setExportFolders(folders);
}

Task<void> VideoExports::removeLeftovers()
{
    const QStringList folders = host_.exportFolders();
    if (folders.isEmpty())
        co_return;
    QPointer<VideoExports> self(this);
    QStringList held;
    auto clean = [&folders, &held] {
        for (const QString& folder : folders) {
            if (ExportTemporary::removeLeftovers(folder).inUse > 0)
                held.append(folder);
        }
    };
    co_await onWorker(clean);
    if (!self)
        co_return;
    // What is still held, and the folders of exports started meanwhile, stay remembered.
    QStringList kept = held;
    for (const std::unique_ptr<Job>& job : jobs_) {
        if (!job->ended && !kept.contains(job->folder))
            kept.append(job->folder);
    }
    host_.setExportFolders(kept);
}

Task<void> VideoExports::work(Job& job)
{
    // The file is written beside its destination and put in place by a rename. Its folder
    // is remembered until the export ends, and what earlier runs left there goes now.
    rememberFolder(job.folder);
    ExportTemporary::removeLeftovers(job.folder);
    job.file =
        std::make_unique<ExportTemporary>(job.destination, job.gif ? QStringLiteral("gif") : QStringLiteral("mp4"));
    job.temporary = job.file->path();

    const QString folder = host_.projectFolder(job.project);
    const VideoExportOptions options = job.project.edits.exportOptions.value_or(VideoExportOptions());
    const VideoCompositionResult composed = co_await engine_.compose(job.project, folder, options);

    if (job.gif) {
        // Named before the co_await: GCC 12 would release its capture twice otherwise.
        const std::function<void(float)> progress = [editor = job.editor](float value) {
            if (editor)
                editor->setExportProgress(value);
        };
        try {
            co_await engine_.exportGIF(composed, job.temporary, progress, job.stop.get_token());
        } catch (const KelvError& error) {
            throw writeFailure(error, job.temporary, job.destination);
        }
    } else {
        job.movie = engine_.makeMovieExport();
        if (!job.movie)
            throw KelvError(QStringLiteral("This recording could not be exported."));
        const qint64 duration = composed.asset ? composed.asset->duration() : 0;
        if (duration <= shortestMovie)
            throw KelvError(QStringLiteral("Choose at least a short section of video to export."));
        auto copyProgress = [&job] {
            if (job.editor && job.movie)
                job.editor->setExportProgress(job.movie->progress());
        };
        connect(&job.poll, &QTimer::timeout, &job, copyProgress);
        copyProgress();
        job.poll.start();
        try {
            co_await job.movie->exportTo(composed, job.temporary);
        } catch (const KelvError& error) {
            throw writeFailure(error, job.temporary, job.destination);
        }
        job.poll.stop();
    }
    if (job.stop.stop_requested())
        throw TaskCancelled();

    job.delivering = true;
    auto deliver = [&job] { FileDelivery::deliver(job.temporary, job.destination, job.stop.get_token()); };
    co_await onWorker(deliver);

    // The file is in place: the capture takes its name in the editor that has it open, or
    // else in the library's current record (never in the copy exported, which may be older
    // than edits made since).
    const QString name = QFileInfo(job.destination).completeBaseName();
    editors_.removeAll(nullptr);
    VideoEditorState* editor = job.editor;
    for (qsizetype i = editors_.size() - 1; !editor && i >= 0; --i) {
        if (editors_[i]->project().id == job.project.id)
            editor = editors_[i];
    }
    if (editor) {
        editor->setName(name);
        editor->commit();
        editor->setExportURL(job.destination);
    } else if (std::optional<CaptureProject> current = host_.currentProject(job.project.id)) {
        current->name = name;
        host_.saveProject(*current);
    }
    host_.showNotice(exportedNotice(job.gif));
}

Task<void> VideoExports::run(Job& job)
{
    JobEnd end{[this, &job] {
        job.poll.stop();
        job.file.reset();
        job.ended = true;
        forgetFolder(job.folder);
        if (job.editor)
            job.editor->setExporting(false);
        job.movie.reset();
        release();
        // The job goes once its frame is gone.
        QTimer::singleShot(0, this, [this, gone = &job] {
            jobs_.remove_if([gone](const std::unique_ptr<Job>& j) { return j.get() == gone; });
        });
        emit finished();
    }};

    std::exception_ptr failure;
    try {
        job.work = work(job);
        co_await job.work;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const TaskCancelled&) {
        // The user stopped it: nothing to say.
    } catch (const KelvError& error) {
        host_.showError(error.message());
    } catch (const std::exception& error) {
        host_.showError(QString::fromUtf8(error.what()));
    }
}

void chooseExportDestination(VideoEditorState& editor, VideoExports& exports, bool gif, const ExportLocationAsker& ask)
{
    const QString suggested = editor.project().exportFileName(gif ? QStringLiteral("gif") : QStringLiteral("mp4"));
    const std::optional<QString> destination = ask ? ask(suggested, gif) : std::nullopt;
    if (!destination || destination->isEmpty())
        return;
    exports.start(editor, gif, *destination);
}

QString exportedNotice(bool gif)
{
    return (gif ? QStringLiteral("GIF") : QStringLiteral("MP4"))
           + QStringLiteral(" exported. Use Show in File Manager to find it.");
}

qint64 exportedTicks(const CaptureProject& project)
{
    const QList<KeptSegment> kept = Timeline::keptSegments(project.edits.removedRanges.value_or(QList<RemovedRange>{}),
                                                           project.edits.start, project.edits.end, project.duration);
    qint64 total = 0;
    for (const KeptSegment& segment : kept)
        total += std::max<qint64>(0, VideoComposer::ticks(segment.end) - VideoComposer::ticks(segment.start));
    return total;
}
