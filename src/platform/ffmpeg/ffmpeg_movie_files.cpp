#include "platform/ffmpeg/ffmpeg_movie_files.h"

#include "platform/ffmpeg/ffmpeg_movie_file.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

std::unique_ptr<MovieFile> FfmpegMovieFiles::create(const QString& path, const MovieSettings& settings)
{
    // The encoders' statistics would go to the terminal; Kelvoran keeps no log.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    return std::make_unique<FfmpegMovieFile>(path, settings, queueFrames_);
}
