#include "platform/ffmpeg/ffmpeg_media_readers.h"

#include "platform/ffmpeg/ffmpeg_audio_track_reader.h"
#include "platform/ffmpeg/ffmpeg_video_track_reader.h"

std::unique_ptr<VideoTrackReader> FfmpegMediaReaders::openVideo(const QString& path)
{
    return std::make_unique<FfmpegVideoTrackReader>(path, videoThreads_);
}

std::unique_ptr<AudioTrackReader> FfmpegMediaReaders::openAudio(const QString& path, AudioReadFormat format)
{
    return std::make_unique<FfmpegAudioTrackReader>(path, format);
}
