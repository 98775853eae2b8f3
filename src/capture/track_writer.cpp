#include "capture/track_writer.h"

#include "model/kelv_error.h"
#include "platform/awaitables.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// Seconds between a file's fragments: a killed recording keeps all but the last one.
constexpr double fragmentInterval = 2.0;
constexpr int maxKeyFrameInterval = 60;
constexpr std::int64_t audioBitRate = 192000;

KelvError writerError(const TrackFile& file, const char* fallback)
{
    return KelvError(file.error().value_or(QString::fromUtf8(fallback)));
}

} // namespace

TrackWriter::TrackWriter(QString url, bool video, TrackFiles& files, double frameSlot)
    : url_(std::move(url)), video_(video), files_(files), frameSlot_(frameSlot)
{
}

TrackWriter::~TrackWriter() = default;

std::int64_t TrackWriter::videoBitRate(int width, int height)
{
    return std::max<std::int64_t>(std::int64_t(width) * std::int64_t(height) * 5, 3'000'000);
}

void TrackWriter::append(const MediaSample& sample)
{
    if (!sample.dataReady)
        return;
    if (!video_ && sample.audioFormat) {
        if (audioFormat_ && *audioFormat_ != *sample.audioFormat)
            throw KelvError(QStringLiteral(
                "The audio input format changed. Stop and start a new recording after changing audio devices."));
        audioFormat_ = sample.audioFormat;
    }
    if (!file_) {
        create(sample);
        if (!file_)
            return;
    }
    if (file_->status() == TrackFile::Status::failed)
        throw writerError(*file_, "The recording could not be written.");
    if (!file_->isReadyForMoreMediaData()) {
        // Video keeps up by skipping a frame, which the warnings count; audio has seconds
        // of room, and running out of it is a failure rather than a silent gap.
        if (video_) {
            ++dropped_;
            return;
        }
        throw KelvError(QStringLiteral("The audio for %1 could not be saved fast enough. Close busy programs and start "
                                       "a new recording.")
                            .arg(QFileInfo(url_).fileName()));
    }
    if (!file_->append(sample))
        throw writerError(*file_, "A captured sample could not be saved.");
    last_ = sample;
    ++frames_;
    if (!video_ && sample.audioFormat && sample.audioFormat->sampleRate > 0) {
        const double start = sample.timing.presentationTime;
        if (soundEnd_ && start - *soundEnd_ > soundGapAfter)
            soundGaps_ += start - *soundEnd_;
        soundEnd_ = start + double(sample.audioFrameCount()) / sample.audioFormat->sampleRate;
    }
}

void TrackWriter::create(const MediaSample& sample)
{
    const bool described = video_ ? !sample.image.isNull() : sample.audioFormat.has_value();
    if (!described)
        return;
    std::unique_ptr<TrackFile> file =
        files_.create(url_, video_ ? TrackFileType::quickTimeMovie : TrackFileType::mpeg4Audio);
    file->setMovieFragmentInterval(fragmentInterval);
    TrackSettings settings;
    if (video_) {
        // 4:2:0 video needs even sizes: an odd one loses its last column or row.
        const int w = sample.image.width() & ~1;
        const int h = sample.image.height() & ~1;
        VideoTrackSettings video{w, h, videoBitRate(w, h), maxKeyFrameInterval, false};
        video.slot = frameSlot_;
        settings = video;
    } else {
        const AudioFormat& format = *sample.audioFormat;
        if (!format.isUsable())
            throw KelvError(QStringLiteral("The audio device returned an unsupported format."));
        settings = AudioTrackSettings{format.sampleRate, std::min(format.channels, 2), audioBitRate, format};
    }
    if (!file->addInput(settings))
        throw KelvError(QStringLiteral("This capture format cannot be recorded."));
    const double start = sample.timing.presentationTime;
    if (!file->startWriting(start))
        throw writerError(*file, "Could not start the recording file.");
    first_ = start;
    file_ = std::move(file);
}

bool TrackWriter::beginFinish(double end)
{
    if (!file_ || !first_)
        return false;
    if (soundEnd_ && end - *soundEnd_ > soundGapAfter)
        soundGaps_ += end - *soundEnd_; // the sound never came back
    if (video_ && last_) {
        const double p = last_->timing.presentationTime;
        if (end > p + repeatAfter && file_->isReadyForMoreMediaData()) {
            // The last picture stays on screen until the end of the recording.
            const MediaSample repeat = retime(*last_, p - (end - 1.0 / 30.0));
            if (!file_->append(repeat))
                throw writerError(*file_, "Could not finalize the last video frame.");
        }
    }
    file_->endSession(std::max(end, *first_ + 0.001));
    file_->markAsFinished();
    return true;
}

bool TrackWriter::endFinish()
{
    if (file_->status() != TrackFile::Status::completed)
        throw writerError(*file_, "The recording file could not be finalized.");
    return true;
}

bool TrackWriter::finishAndWait(double end)
{
    if (!beginFinish(end))
        return false;
    file_->finishWriting();
    return endFinish();
}

Task<bool> TrackWriter::finish(double end)
{
    if (!beginFinish(end))
        co_return false;
    TrackFile* file = file_.get();
    co_await onWorker([file] { file->finishWriting(); });
    co_return endFinish();
}

std::optional<QString> TrackWriter::dropWarning() const
{
    const std::int64_t offered = frames_ + dropped_;
    if (!video_ || offered == 0 || double(dropped_) <= dropWarningShare * double(offered))
        return std::nullopt;
    const double share = 100.0 * double(dropped_) / double(offered);
    return QStringLiteral("Encoding could not keep up, so %1 of %2 frames (%3%) of %4 were skipped. Close busy programs "
                          "or record a smaller area.")
        .arg(dropped_)
        .arg(offered)
        .arg(share, 0, 'f', 1)
        .arg(QFileInfo(url_).fileName());
}

std::optional<QString> TrackWriter::soundGapWarning() const
{
    if (video_ || soundGaps_ <= 0)
        return std::nullopt;
    return QStringLiteral("%1 is missing %2 s of sound: the sound server stopped delivering it during the recording.")
        .arg(QFileInfo(url_).fileName())
        .arg(soundGaps_, 0, 'f', 1);
}

MediaSample retime(const MediaSample& sample, double offset)
{
    if (!std::isfinite(offset))
        throw KelvError(QStringLiteral("Could not synchronize a recorded frame (%1)").arg(-EINVAL));
    // Whole nanoseconds, as the sample clocks count them.
    const double d = std::round(offset * 1e9) / 1e9;
    MediaSample copy = sample;
    copy.timing.presentationTime -= d;
    if (copy.timing.decodeTime)
        *copy.timing.decodeTime -= d;
    return copy;
}
