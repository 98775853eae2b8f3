#include "video-editor/composed_video_export_engine.h"

#include "video/gif_exporter.h"
#include "video/video_composer.h"
#include "video/video_export_session.h"

namespace {

class SessionExport final : public MovieExport {
public:
    SessionExport(MediaReaders& readers, MovieFiles& files) : session_(readers, files) {}

    float progress() const override { return session_.progress(); }
    void cancelExport() override { session_.cancelExport(); }
    Task<void> exportTo(VideoCompositionResult result, QString path) override
    {
        return session_.exportTo(std::move(result), std::move(path));
    }

private:
    VideoExportSession session_;
};

} // namespace

Task<VideoCompositionResult> ComposedVideoExportEngine::compose(CaptureProject project, QString folder,
                                                                VideoExportOptions options)
{
    return VideoComposer::compose(probe_, std::move(project), std::move(folder), true, options, false);
}

std::unique_ptr<MovieExport> ComposedVideoExportEngine::makeMovieExport()
{
    return std::make_unique<SessionExport>(readers_, movies_);
}

Task<void> ComposedVideoExportEngine::exportGIF(VideoCompositionResult result, QString path,
                                                std::function<void(float)> progress, std::stop_token stop)
{
    // The exporter works through itself until the file is done: it lives in this frame.
    GIFExporter exporter(readers_, gifs_);
    co_await exporter.exportTo(std::move(result), std::move(path), std::move(progress), stop);
}
