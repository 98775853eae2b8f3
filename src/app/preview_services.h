#pragma once

#include <memory>

class AudioOutput;
class MediaProbe;

// What the video editor's preview is built and heard with: a probe of track files that keeps
// its answers (the preview composes after every edit from the same files) and the desktop's
// sound output.
class PreviewServices {
public:
    // `files` outlives this.
    explicit PreviewServices(MediaProbe& files);
    ~PreviewServices();

    MediaProbe& probe();
    AudioOutput& audio();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
