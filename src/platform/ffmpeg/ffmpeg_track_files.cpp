#include "platform/ffmpeg/ffmpeg_track_files.h"

#include "platform/ffmpeg/ffmpeg_track_file.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

std::unique_ptr<TrackFile> FfmpegTrackFiles::create(const QString& path, TrackFileType type)
{
    // The encoders' statistics and notes would go to the terminal; Kelvoran keeps no log.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    return std::make_unique<FfmpegTrackFile>(path, type, FfmpegStreamEncoder::Choices{options_.preset, options_.threads},
                                             FfmpegTrackFile::Limits{options_.videoQueueFrames,
                                                                     options_.audioQueueSeconds});
}
