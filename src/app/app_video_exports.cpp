#include "app/app_video_exports.h"

#include "app/model_video_export_host.h"
#include "platform/ffmpeg/ffmpeg_gif_files.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "video-editor/composed_video_export_engine.h"
#include "video-editor/video_exports.h"

struct AppVideoExports::Parts {
    Parts(AppModel& model, MediaReaders& readers)
        : engine(probe, readers, movies, gifs), host(model), exports(engine, host)
    {
    }

    FfmpegMediaProbe probe;
    FfmpegMovieFiles movies;
    FfmpegGifFiles gifs;
    ComposedVideoExportEngine engine;
    ModelVideoExportHost host;
    VideoExports exports;
};

AppVideoExports::AppVideoExports(AppModel& model, MediaReaders& readers)
    : parts_(std::make_unique<Parts>(model, readers))
{
}

AppVideoExports::~AppVideoExports() = default;

VideoExports& AppVideoExports::exports() const
{
    return parts_->exports;
}
