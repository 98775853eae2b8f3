#pragma once

// The program's export engine over the real FFmpeg readers and writers, owning them.

#include "platform/ffmpeg/ffmpeg_gif_files.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "video-editor/composed_video_export_engine.h"
#include "video-editor/video_exports.h"

class RealExportEngine final : public VideoExportEngine {
public:
    Task<VideoCompositionResult> compose(CaptureProject project, QString folder, VideoExportOptions options) override
    {
        return engine_.compose(std::move(project), std::move(folder), options);
    }
    std::unique_ptr<MovieExport> makeMovieExport() override { return engine_.makeMovieExport(); }
    Task<void> exportGIF(VideoCompositionResult result, QString path, std::function<void(float)> progress,
                         std::stop_token stop) override
    {
        return engine_.exportGIF(std::move(result), std::move(path), std::move(progress), stop);
    }

private:
    FfmpegMediaProbe probe_;
    FfmpegMediaReaders readers_;
    FfmpegMovieFiles movies_;
    FfmpegGifFiles gifs_;
    ComposedVideoExportEngine engine_{probe_, readers_, movies_, gifs_};
};

// The application around the exports: the recording's package, and the errors reported.
struct PackageExportHost final : VideoExportHost {
    void showError(const QString& text) override { errors.append(text); }
    void showNotice(const QString&) override {}
    void withdrawNotice(const QString&) override {}
    void setExporting(bool) override {}
    QString projectFolder(const CaptureProject&) const override { return package; }
    std::optional<CaptureProject> currentProject(const QUuid&) const override { return std::nullopt; }
    void saveProject(const CaptureProject&) override {}

    QString package;
    QStringList errors;
};
