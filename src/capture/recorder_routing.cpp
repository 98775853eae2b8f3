// What happens to each sample, click and checkpoint on the recorder's capture queue.
#include "capture/recorder.h"

#include "capture/frame_cropper.h"
#include "capture/track_writer.h"
#include "capture/window_frame_lookup.h"
#include "model/click_timeline.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/atomic_file.h"
#include "platform/host_clock.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::optional<AudioFormat> audioFormatOf(const std::optional<AudioStreamDescription>& d)
{
    using D = AudioStreamDescription;
    if (!d || d->formatID != D::linearPCM || (d->formatFlags & D::isBigEndian)
        || ((d->formatFlags & D::isNonInterleaved) && d->channelsPerFrame > 1))
        return std::nullopt;
    AudioFormat format;
    format.sampleRate = int(d->sampleRate);
    format.channels = d->channelsPerFrame;
    if ((d->formatFlags & D::isFloat) && d->bitsPerChannel == 32)
        format.sampleType = AudioFormat::SampleType::float32;
    else if ((d->formatFlags & D::isSignedInteger) && d->bitsPerChannel == 16)
        format.sampleType = AudioFormat::SampleType::int16;
    else if ((d->formatFlags & D::isSignedInteger) && d->bitsPerChannel == 32)
        format.sampleType = AudioFormat::SampleType::int32;
    else
        return std::nullopt;
    return format;
}

bool isSound(const MediaSample& sample)
{
    return sample.image.isNull() && sample.audioFormat && sample.audioFormat->isUsable();
}

// The part of a run of sound that lies between the host times `from` and `to`; nothing when
// none of it does. A run that straddles the start or the stop of a recording keeps its part
// inside, so sound reaches from the first moment of the recording to the last.
std::optional<MediaSample> soundBetween(const MediaSample& sample, double from, double to)
{
    const double rate = sample.audioFormat->sampleRate;
    const qint64 frames = sample.audioFrameCount();
    const double t = sample.timing.presentationTime;
    // Clamped as doubles: an open end is infinite.
    const auto frameAt = [&](double frame) { return qint64(std::clamp(frame, 0.0, double(frames))); };
    const qint64 skip = frameAt(std::ceil((from - t) * rate - 1e-6));
    const qint64 keep = frameAt(std::floor((to - t) * rate + 1e-6));
    if (keep <= skip)
        return std::nullopt;
    if (skip == 0 && keep == frames)
        return sample;
    const int bytes = sample.audioFormat->bytesPerFrame();
    MediaSample part = MediaSample::audio(*sample.audioFormat, sample.pcm.mid(skip * bytes, (keep - skip) * bytes),
                                          t + double(skip) / rate);
    part.dataReady = sample.dataReady;
    return part;
}

} // namespace

void Recorder::screenFrame(MediaSample sample)
{
    handle(std::move(sample), QStringLiteral("screen"));
}

void Recorder::deviceSample(const QString& key, const DeviceSample& sample)
{
    // Previews and levels come first and always, also while paused or failed.
    MediaSample media;
    std::optional<double> hostTime;
    if (const auto* video = std::get_if<VideoSample>(&sample)) {
        if (auto image = feedback_.image(*video); image && onCamera)
            onCamera(*image);
        media = MediaSample::video(video->image, video->presentationTime);
        media.dataReady = !video->image.isNull();
        hostTime = video->hostTime;
    } else {
        const auto& audio = std::get<AudioSample>(sample);
        CaptureFeedback& feedback = key == QLatin1String("system") ? systemFeedback_ : feedback_;
        if (auto level = feedback.level(audio)) {
            if (const auto& report = key == QLatin1String("system") ? onSystemLevel : onLevel)
                report(*level);
        }
        if (auto format = audioFormatOf(audio.format))
            media = MediaSample::audio(*format, audio.data.value_or(QByteArray()), audio.presentationTime);
        else
            media.timing.presentationTime = audio.presentationTime;
        media.dataReady = audio.data.has_value();
        hostTime = audio.hostTime;
    }
    // A device that cannot relate its clock to the host's keeps its own times.
    const double t = media.timing.presentationTime;
    const double h = hostTime.value_or(t);
    if (!std::isfinite(h)) {
        fail(QStringLiteral("The capture device returned an invalid timestamp."));
        return;
    }
    try {
        media = retime(media, t - h);
    } catch (const KelvError& e) {
        fail(e.message());
        return;
    }
    if (isSound(media) && media.dataReady) {
        const double end = media.timing.presentationTime + double(media.audioFrameCount()) / media.audioFormat->sampleRate;
        double& reached = soundReached_[key];
        reached = std::max(reached, end);
    }
    handle(std::move(media), key);
}

void Recorder::handle(MediaSample sample, const QString& key)
{
    const bool screen = key == QLatin1String("screen");
    if (screen && windowID_ && windowSize_) {
        const std::optional<QRectF> frame = WindowFrameLookup::windowFrame(services_.screen, *windowID_);
        if (!frame || std::abs(frame->width() - windowSize_->width()) > 1
            || std::abs(frame->height() - windowSize_->height()) > 1)
            return;
    }
    if (!accepting_ || pausedAt_ || failure_)
        return;
    const double end = endAt_.value_or(std::numeric_limits<double>::infinity());
    if (isSound(sample)) {
        std::optional<MediaSample> inside = soundBetween(sample, origin_, end);
        if (!inside)
            return;
        sample = std::move(*inside);
    } else if (sample.timing.presentationTime < origin_ || sample.timing.presentationTime > end) {
        return;
    }
    try {
        if (screen) {
            if (cropper_)
                sample = cropper_->crop(sample);
            latestGuideFrame_ = sample.image;
        }
        const auto writer = writers_.find(key);
        if (writer != writers_.end())
            writer->second->append(retime(sample, pausedTotal_));
    } catch (const KelvError& e) {
        fail(e.message());
        return;
    }
    if (hostTime() - lastCheckpoint_ > checkpointInterval)
        checkpoint();
}

void Recorder::click(int button, double x, double y, double time)
{
    if (!accepting_ || failure_)
        return;
    const std::optional<double> at =
        ClickTimeline::recordingTime(pausedAt_.has_value(), time, origin_, pausedTotal_, lastResumeHost_);
    if (!at)
        return;
    clicks_.append(RecordedClick{*at, x, y, button});
}

void Recorder::fail(const QString& message)
{
    failure_ = message;
    if (onFailure)
        onFailure(message);
}

std::optional<MediaFile> Recorder::trackFile(const QString& key) const
{
    const auto writer = writers_.find(key);
    if (writer == writers_.end() || !writer->second->first())
        return std::nullopt;
    return MediaFile{QFileInfo(writer->second->url()).fileName(), std::max(0.0, *writer->second->first() - origin_)};
}

void Recorder::checkpoint()
{
    if (!recoveryProject_ || recoveryURL_.isEmpty())
        return;
    // Noted before writing, so a failed write also waits its turn.
    lastCheckpoint_ = hostTime();
    CaptureProject project = *recoveryProject_;
    project.duration = recordedSeconds(lastCheckpoint_);
    project.edits.end = project.duration;
    project.clicks = clickTrackingAvailable_ ? std::optional(clicks_) : std::nullopt;
    project.screen = trackFile(QStringLiteral("screen"));
    project.camera = trackFile(QStringLiteral("camera"));
    project.microphone = trackFile(QStringLiteral("microphone"));
    project.systemAudio = trackFile(QStringLiteral("system"));
    try {
        AtomicFile::write(recoveryURL_, Json::write(project.toJson(), Json::Compact));
    } catch (const KelvError&) {
        // The recording goes on whatever happens to its checkpoint.
    }
}
