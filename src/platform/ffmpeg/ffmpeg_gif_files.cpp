#include "platform/ffmpeg/ffmpeg_gif_files.h"

#include "platform/ffmpeg/ffmpeg_gif_file.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

std::unique_ptr<GifFile> FfmpegGifFiles::create(const QString& path, const GifSettings& settings)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    return FfmpegGifFile::open(path, settings);
}
