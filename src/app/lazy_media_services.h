#pragma once

#include <memory>

class DeviceCapture;
class GifFiles;
class MediaLoader;
class MediaProbe;
class MediaReaders;
class MovieFiles;
class TrackFiles;
class TrackSalvager;
class VideoFrames;

// The FFmpeg-backed services as the program holds them from its start: each makes its
// module's object on first use, waiting for the module's load. When the module cannot be
// loaded, each fails as it fails otherwise: the calls that throw throw the loader's
// sentence; a device listing is empty, a frame null, a GIF not created.
class LazyMediaServices {
public:
    // `loader` outlives this.
    explicit LazyMediaServices(MediaLoader& loader);
    ~LazyMediaServices();

    TrackSalvager& salvager();
    DeviceCapture& devices();
    TrackFiles& trackFiles();
    VideoFrames& videoFrames();
    MediaReaders& readers();
    MediaProbe& probe();
    MovieFiles& movies();
    GifFiles& gifs();

    // Stops every read of media files under way or to come, so that quitting waits for none.
    void abandonReading();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
