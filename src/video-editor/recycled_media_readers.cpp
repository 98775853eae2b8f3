#include "video-editor/recycled_media_readers.h"

#include "platform/audio_track_reader.h"
#include "platform/video_track_reader.h"

namespace {

// Hands every call to the pooled reader, and hands it back to the pool when let go.
class ReturnedReader final : public VideoTrackReader {
public:
    ReturnedReader(RecycledMediaReaders& pool, QString path, std::unique_ptr<VideoTrackReader> inner)
        : pool_(pool), path_(std::move(path)), inner_(std::move(inner))
    {
    }
    ~ReturnedReader() override { pool_.giveBack(path_, std::move(inner_)); }

    QSize size() const override { return inner_->size(); }
    std::optional<double> next() override { return inner_->next(); }
    std::optional<double> seek(double seconds) override { return inner_->seek(seconds); }
    std::optional<double> trackEnd() const override { return inner_->trackEnd(); }
    QImage image(const QRect& crop, QSize size) override { return inner_->image(crop, size); }
    YuvPicture picture() override { return inner_->picture(); }

private:
    RecycledMediaReaders& pool_;
    QString path_;
    std::unique_ptr<VideoTrackReader> inner_;
};

// Likewise for sound.
class ReturnedAudioReader final : public AudioTrackReader {
public:
    ReturnedAudioReader(RecycledMediaReaders& pool, QString path, AudioReadFormat format,
                        std::unique_ptr<AudioTrackReader> inner)
        : pool_(pool), path_(std::move(path)), format_(format), inner_(std::move(inner))
    {
    }
    ~ReturnedAudioReader() override { pool_.giveBack(path_, format_, std::move(inner_)); }

    int sampleRate() const override { return inner_->sampleRate(); }
    int channels() const override { return inner_->channels(); }
    double duration() const override { return inner_->duration(); }
    std::optional<AudioBuffer> next() override { return inner_->next(); }
    void seek(double seconds) override { inner_->seek(seconds); }

private:
    RecycledMediaReaders& pool_;
    QString path_;
    AudioReadFormat format_;
    std::unique_ptr<AudioTrackReader> inner_;
};

} // namespace

RecycledMediaReaders::~RecycledMediaReaders() = default;

std::unique_ptr<VideoTrackReader> RecycledMediaReaders::openVideo(const QString& path)
{
    std::unique_ptr<VideoTrackReader> reader;
    for (auto it = pool_.rbegin(); it != pool_.rend(); ++it) {
        if (it->first == path) {
            reader = std::move(it->second);
            pool_.erase(std::next(it).base());
            break;
        }
    }
    if (!reader)
        reader = inner_.openVideo(path);
    return std::make_unique<ReturnedReader>(*this, path, std::move(reader));
}

void RecycledMediaReaders::giveBack(const QString& path, std::unique_ptr<VideoTrackReader> reader)
{
    if (!reader)
        return;
    pool_.emplace_back(path, std::move(reader));
    while (pool_.size() > kept)
        pool_.pop_front();
}

std::unique_ptr<AudioTrackReader> RecycledMediaReaders::openAudio(const QString& path, AudioReadFormat format)
{
    std::unique_ptr<AudioTrackReader> reader;
    {
        std::lock_guard lock(audioMutex_);
        for (auto it = audioPool_.rbegin(); it != audioPool_.rend(); ++it) {
            if (it->path == path && it->format.sampleRate == format.sampleRate && it->format.channels == format.channels) {
                reader = std::move(it->reader);
                audioPool_.erase(std::next(it).base());
                break;
            }
        }
    }
    if (reader)
        // It stands where its last user left it; a reader handed out reads from the start.
        reader->seek(0);
    else
        reader = inner_.openAudio(path, format);
    return std::make_unique<ReturnedAudioReader>(*this, path, format, std::move(reader));
}

void RecycledMediaReaders::giveBack(const QString& path, AudioReadFormat format, std::unique_ptr<AudioTrackReader> reader)
{
    if (!reader)
        return;
    std::lock_guard lock(audioMutex_);
    audioPool_.push_back(PooledAudio{path, format, std::move(reader)});
    while (audioPool_.size() > kept)
        audioPool_.pop_front();
}
