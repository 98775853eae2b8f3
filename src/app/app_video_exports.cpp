#include "app/app_video_exports.h"

#include "app/model_video_export_host.h"
#include "video-editor/composed_video_export_engine.h"
#include "video-editor/video_exports.h"

struct AppVideoExports::Parts {
    Parts(AppModel& model, Media media)
        : engine(media.probe, media.readers, media.movies, media.gifs), host(model), exports(engine, host)
    {
    }

    ComposedVideoExportEngine engine;
    ModelVideoExportHost host;
    VideoExports exports;
};

AppVideoExports::AppVideoExports(AppModel& model, Media media)
    : parts_(std::make_unique<Parts>(model, media))
{
}

AppVideoExports::~AppVideoExports() = default;

VideoExports& AppVideoExports::exports() const
{
    return parts_->exports;
}
