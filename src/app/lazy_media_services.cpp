#include "app/lazy_media_services.h"

#include "app/media_factories.h"
#include "app/media_loader.h"
#include "model/kelv_error.h"
#include "platform/audio_track_reader.h"
#include "platform/device_capture.h"
#include "platform/gif_file.h"
#include "platform/media_probe.h"
#include "platform/media_readers.h"
#include "platform/movie_file.h"
#include "platform/track_file.h"
#include "platform/track_salvager.h"
#include "platform/video_frames.h"
#include "platform/video_track_reader.h"

#include <atomic>
#include <mutex>

namespace {

// The module's object of one service, made on first use.
template <class Service>
class Lazy {
public:
    using Factory = Service* (*MediaFactories::*)();

    Lazy(MediaLoader& loader, Factory factory) : loader_(loader), factory_(factory) {}
    ~Lazy() { delete service_.load(); }
    Lazy(const Lazy&) = delete;
    Lazy& operator=(const Lazy&) = delete;

    // Throws KelvError when the module cannot be loaded.
    Service& get()
    {
        if (Service* made = service_.load(std::memory_order_acquire))
            return *made;
        const std::lock_guard lock(mutex_);
        if (Service* made = service_.load(std::memory_order_relaxed))
            return *made;
        Service* made = (loader_.factories().*factory_)();
        service_.store(made, std::memory_order_release);
        return *made;
    }
    // Null when the module cannot be loaded.
    Service* tryGet()
    {
        try {
            return &get();
        } catch (const KelvError&) {
            return nullptr;
        }
    }

private:
    MediaLoader& loader_;
    const Factory factory_;
    std::mutex mutex_;
    std::atomic<Service*> service_ = nullptr;
};

class LazySalvager final : public TrackSalvager {
public:
    explicit LazySalvager(MediaLoader& loader) : real_(loader, &MediaFactories::salvager) {}
    double copyPlayable(const QString& source, const QString& target, Container container) override
    {
        return real_.get().copyPlayable(source, target, container);
    }

private:
    Lazy<TrackSalvager> real_;
};

class LazyDeviceCapture final : public DeviceCapture {
public:
    explicit LazyDeviceCapture(MediaLoader& loader) : real_(loader, &MediaFactories::devices) {}
    QList<CaptureDevice> devices(MediaType type) override
    {
        DeviceCapture* real = real_.tryGet();
        return real ? real->devices(type) : QList<CaptureDevice>();
    }
    std::optional<CaptureDevice> defaultDevice(MediaType type) override
    {
        DeviceCapture* real = real_.tryGet();
        return real ? real->defaultDevice(type) : std::nullopt;
    }
    std::unique_ptr<DeviceInput> openCamera(const CaptureDevice& device, QSize size) override
    {
        return real_.get().openCamera(device, size);
    }
    std::unique_ptr<DeviceInput> openMicrophone(const CaptureDevice& device,
                                                const AudioStreamDescription& format) override
    {
        return real_.get().openMicrophone(device, format);
    }
    std::optional<CaptureDevice> systemAudioDevice() override
    {
        DeviceCapture* real = real_.tryGet();
        return real ? real->systemAudioDevice() : std::nullopt;
    }

private:
    Lazy<DeviceCapture> real_;
};

class LazyTrackFiles final : public TrackFiles {
public:
    explicit LazyTrackFiles(MediaLoader& loader) : real_(loader, &MediaFactories::trackFiles) {}
    std::unique_ptr<TrackFile> create(const QString& path, TrackFileType type) override
    {
        return real_.get().create(path, type);
    }

private:
    Lazy<TrackFiles> real_;
};

class LazyVideoFrames final : public VideoFrames {
public:
    explicit LazyVideoFrames(MediaLoader& loader) : real_(loader, &MediaFactories::videoFrames) {}
    QImage frame(const QString& path, double seconds, QSize bounds) override
    {
        VideoFrames* real = real_.tryGet();
        return real ? real->frame(path, seconds, bounds) : QImage();
    }

private:
    Lazy<VideoFrames> real_;
};

class LazyReaders final : public MediaReaders {
public:
    explicit LazyReaders(MediaLoader& loader) : real_(loader, &MediaFactories::readers) {}
    std::unique_ptr<VideoTrackReader> openVideo(const QString& path) override { return real_.get().openVideo(path); }
    std::unique_ptr<AudioTrackReader> openAudio(const QString& path, AudioReadFormat format) override
    {
        return real_.get().openAudio(path, format);
    }

private:
    Lazy<MediaReaders> real_;
};

class LazyProbe final : public MediaProbe {
public:
    explicit LazyProbe(MediaLoader& loader) : real_(loader, &MediaFactories::probe) {}
    std::optional<MediaTrackInfo> firstTrack(const QString& path, MediaType type) override
    {
        return real_.get().firstTrack(path, type);
    }

private:
    Lazy<MediaProbe> real_;
};

class LazyMovies final : public MovieFiles {
public:
    explicit LazyMovies(MediaLoader& loader) : real_(loader, &MediaFactories::movies) {}
    std::unique_ptr<MovieFile> create(const QString& path, const MovieSettings& settings) override
    {
        return real_.get().create(path, settings);
    }

private:
    Lazy<MovieFiles> real_;
};

class LazyGifs final : public GifFiles {
public:
    explicit LazyGifs(MediaLoader& loader) : real_(loader, &MediaFactories::gifs) {}
    std::unique_ptr<GifFile> create(const QString& path, const GifSettings& settings) override
    {
        GifFiles* real = real_.tryGet();
        return real ? real->create(path, settings) : nullptr;
    }

private:
    Lazy<GifFiles> real_;
};

} // namespace

struct LazyMediaServices::Parts {
    explicit Parts(MediaLoader& loader)
        : loader(loader), salvager(loader), devices(loader), trackFiles(loader), videoFrames(loader),
          readers(loader), probe(loader), movies(loader), gifs(loader)
    {
    }

    MediaLoader& loader;

    LazySalvager salvager;
    LazyDeviceCapture devices;
    LazyTrackFiles trackFiles;
    LazyVideoFrames videoFrames;
    LazyReaders readers;
    LazyProbe probe;
    LazyMovies movies;
    LazyGifs gifs;
};

LazyMediaServices::LazyMediaServices(MediaLoader& loader) : parts_(std::make_unique<Parts>(loader)) {}

LazyMediaServices::~LazyMediaServices() = default;

TrackSalvager& LazyMediaServices::salvager() { return parts_->salvager; }
DeviceCapture& LazyMediaServices::devices() { return parts_->devices; }
TrackFiles& LazyMediaServices::trackFiles() { return parts_->trackFiles; }
VideoFrames& LazyMediaServices::videoFrames() { return parts_->videoFrames; }
MediaReaders& LazyMediaServices::readers() { return parts_->readers; }
MediaProbe& LazyMediaServices::probe() { return parts_->probe; }
MovieFiles& LazyMediaServices::movies() { return parts_->movies; }
GifFiles& LazyMediaServices::gifs() { return parts_->gifs; }

void LazyMediaServices::abandonReading()
{
    // A module that has not loaded yet has read nothing.
    if (const MediaFactories* factories = parts_->loader.loaded(); factories && factories->abandonReading)
        factories->abandonReading();
}
