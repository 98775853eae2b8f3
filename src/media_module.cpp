// The entry of the media module: FFmpeg and the many libraries it brings (libavdevice alone
// is most of the app's load time) are loaded on a thread of their own once the program has
// started, so a screenshot asked for at the start never waits on them.
#include "app/media_factories.h"

#include "platform/ffmpeg/ffmpeg_device_capture.h"
#include "platform/ffmpeg/ffmpeg_gif_files.h"
#include "platform/ffmpeg/ffmpeg_media_input.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "platform/ffmpeg/ffmpeg_video_frames.h"

namespace {

template <class Interface, class Concrete>
Interface* make()
{
    return new Concrete;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const MediaFactories* kelvoranMediaFactories()
{
    static const MediaFactories factories{
        sizeof(MediaFactories),
        &make<TrackSalvager, FfmpegTrackSalvager>,
        &make<DeviceCapture, FfmpegDeviceCapture>,
        &make<TrackFiles, FfmpegTrackFiles>,
        &make<VideoFrames, FfmpegVideoFrames>,
        &make<MediaReaders, FfmpegMediaReaders>,
        &make<MediaProbe, FfmpegMediaProbe>,
        &make<MovieFiles, FfmpegMovieFiles>,
        &make<GifFiles, FfmpegGifFiles>,
        &FfmpegMediaInput::abandonAll,
    };
    return &factories;
}
