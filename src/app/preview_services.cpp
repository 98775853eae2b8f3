#include "app/preview_services.h"

#include "platform/caching_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/pulse/pulse_audio_output.h"

struct PreviewServices::Parts {
    FfmpegMediaProbe files;
    CachingMediaProbe probe{files};
    PulseAudioOutput audio;
};

PreviewServices::PreviewServices() : parts_(std::make_unique<Parts>()) {}

PreviewServices::~PreviewServices() = default;

MediaProbe& PreviewServices::probe()
{
    return parts_->probe;
}

AudioOutput& PreviewServices::audio()
{
    return parts_->audio;
}
