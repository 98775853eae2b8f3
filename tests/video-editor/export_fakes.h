#pragma once

// An export engine whose steps finish when the test says so, and the application side of the
// exports, noted.

#include "model/kelv_error.h"
#include "platform/task.h"
#include "video-editor/video_export_engine.h"
#include "video-editor/video_exports.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <coroutine>
#include <optional>

// A step the test lets finish.
class Gate {
public:
    // What a step awaits (tasks copy what they await, so it refers to the gate).
    struct Wait {
        Gate& gate;
        bool await_ready() const { return gate.open_; }
        void await_suspend(std::coroutine_handle<> h) { gate.waiting_.append(h); }
        void await_resume() const {}
    };
    Wait wait() { return Wait{*this}; }
    // Lets every waiting step and every later one through.
    void open()
    {
        open_ = true;
        while (!waiting_.isEmpty())
            resume(waiting_.takeFirst());
    }
    // Lets the step that waits longest through.
    void openOne()
    {
        if (!waiting_.isEmpty())
            resume(waiting_.takeFirst());
    }
    qsizetype waiting() const { return waiting_.size(); }

private:
    static void resume(std::coroutine_handle<> h)
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    bool open_ = false;
    QList<std::coroutine_handle<>> waiting_;
};

struct FakeEngine final : VideoExportEngine {
    class Movie final : public MovieExport {
    public:
        explicit Movie(FakeEngine& engine) : engine_(engine) {}
        float progress() const override { return engine_.movieProgress; }
        void cancelExport() override
        {
            cancelled_ = true;
            engine_.encoding.open();
        }
        Task<void> exportTo(VideoCompositionResult, QString path) override
        {
            FakeEngine& engine = engine_;
            engine.paths.append(path);
            co_await engine.encoding.wait();
            if (cancelled_)
                throw TaskCancelled();
            if (engine.exportFailure)
                throw KelvError(engine.failureFor(path));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(engine.bytes);
        }

    private:
        FakeEngine& engine_;
        bool cancelled_ = false;
    };

    Task<VideoCompositionResult> compose(CaptureProject project, QString folder, VideoExportOptions options) override
    {
        composed.append(project);
        folders.append(folder);
        exportOptions.append(options);
        if (composeFailure)
            throw KelvError(*composeFailure);
        auto asset = std::make_shared<Composition>();
        const qint32 track = asset->addTrack(MediaType::video);
        asset->insert(track, QStringLiteral("screen.mov"), 0, duration, 0);
        co_return VideoCompositionResult{asset, std::make_shared<VideoComposition>(), std::make_shared<AudioMix>()};
    }
    std::unique_ptr<MovieExport> makeMovieExport() override
    {
        if (noSession)
            return nullptr;
        return std::make_unique<Movie>(*this);
    }
    Task<void> exportGIF(VideoCompositionResult, QString path, std::function<void(float)> progress,
                         std::stop_token stop) override
    {
        paths.append(path);
        std::stop_callback onStop(stop, [this] { encoding.open(); });
        if (progress)
            progress(0.5f);
        co_await encoding.wait();
        if (stop.stop_requested())
            throw TaskCancelled();
        if (exportFailure)
            throw KelvError(failureFor(path));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        if (progress)
            progress(1.0f);
    }

    // The export's error; a "%1" in it takes the name of the file written, as the writers say.
    QString failureFor(const QString& path) const
    {
        return exportFailure->contains(QStringLiteral("%1")) ? exportFailure->arg(QFileInfo(path).fileName())
                                                             : *exportFailure;
    }

    qint64 duration = 6 * compositionTimeScale;
    std::optional<QString> composeFailure;
    std::optional<QString> exportFailure;
    bool noSession = false;
    float movieProgress = 0;
    QByteArray bytes = "exported";
    Gate encoding;
    QList<CaptureProject> composed;
    QStringList folders;
    QList<VideoExportOptions> exportOptions;
    QStringList paths;
};

struct FakeExportHost final : VideoExportHost {
    void showError(const QString& text) override { errors.append(text); }
    void showNotice(const QString& text) override
    {
        notices.append(text);
        notice = text;
    }
    void withdrawNotice(const QString& text) override
    {
        if (notice == text)
            notice.clear();
    }
    void setExporting(bool value) override
    {
        exporting = value;
        flags.append(value);
    }
    QString projectFolder(const CaptureProject&) const override { return QStringLiteral("/captures/Talk.kelvoranrecording"); }
    std::optional<CaptureProject> currentProject(const QUuid& id) const override
    {
        for (const CaptureProject& p : library)
            if (p.id == id)
                return p;
        return std::nullopt;
    }
    void saveProject(const CaptureProject& project) override { saved.append(project); }
    QStringList exportFolders() const override { return folders; }
    void setExportFolders(const QStringList& value) override { folders = value; }

    QStringList errors;
    QStringList notices;
    QString notice; // the line on screen now
    QStringList folders; // of exports in flight
    bool exporting = false;
    QList<bool> flags;
    QList<CaptureProject> library;
    QList<CaptureProject> saved;
};
