#include "app/preview_services.h"

#include "platform/caching_media_probe.h"
#include "platform/pulse/pulse_audio_output.h"

struct PreviewServices::Parts {
    explicit Parts(MediaProbe& files) : probe(files) {}

    CachingMediaProbe probe;
    PulseAudioOutput audio;
};

PreviewServices::PreviewServices(MediaProbe& files) : parts_(std::make_unique<Parts>(files)) {}

PreviewServices::~PreviewServices() = default;

MediaProbe& PreviewServices::probe()
{
    return parts_->probe;
}

AudioOutput& PreviewServices::audio()
{
    return parts_->audio;
}
