#include "platform/ffmpeg/ffmpeg_video_track_reader.h"

#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_media_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Decoding forward is cheaper than a seek while the time lies within this many seconds and
// no key frame comes first (files without an index).
constexpr double forwardWindow = 2.0;

int swsColorSpace(int space)
{
    switch (space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default: // BT.601 (SMPTE 170M, BT.470 BG) and streams that name nothing
        return SWS_CS_ITU601;
    }
}

bool isFullRange(const AVFrame& frame)
{
    switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

// The matrices a YuvPicture can name; streams that name none are read as BT.601, as above.
std::optional<YuvPicture::Matrix> pictureMatrix(int space)
{
    switch (space) {
    case AVCOL_SPC_BT709:
        return YuvPicture::Matrix::bt709;
    case AVCOL_SPC_BT2020_NCL:
        return YuvPicture::Matrix::bt2020;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_UNSPECIFIED:
        return YuvPicture::Matrix::bt601;
    default:
        return std::nullopt;
    }
}

} // namespace

FfmpegVideoTrackReader::FfmpegVideoTrackReader(const QString& path, int threads)
    : input_(FfmpegMediaInput::open(path))
{
    stream_ = input_->firstStream(AVMEDIA_TYPE_VIDEO);
    if (stream_ < 0)
        throw KelvError(QStringLiteral("The media file “%1” has no video track.").arg(input_->name()));
    // Only our stream's packets are read.
    for (unsigned i = 0; i < input_->format()->nb_streams; ++i)
        if (int(i) != stream_)
            input_->format()->streams[i]->discard = AVDISCARD_ALL;
    input_->openDecoder(stream_, threads);
    packet_ = av_packet_alloc();
    current_ = av_frame_alloc();
    ahead_ = av_frame_alloc();
    scratch_ = av_frame_alloc();
    if (!packet_ || !current_ || !ahead_ || !scratch_)
        throw KelvError(QStringLiteral("There is not enough memory to read “%1”.").arg(input_->name()));
}

FfmpegVideoTrackReader::~FfmpegVideoTrackReader()
{
    sws_freeContext(scaler_);
    av_frame_free(&scratch_);
    av_frame_free(&ahead_);
    av_frame_free(&current_);
    av_packet_free(&packet_);
}

QSize FfmpegVideoTrackReader::size() const
{
    const AVCodecParameters* p = input_->format()->streams[stream_]->codecpar;
    return {p->width, p->height};
}

double FfmpegVideoTrackReader::rotation() const
{
    return FfmpegMediaInput::rotationOf(*input_->format()->streams[stream_]);
}

double FfmpegVideoTrackReader::timeOf(const AVFrame* frame) const
{
    const AVStream* stream = input_->format()->streams[stream_];
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (pts == AV_NOPTS_VALUE)
        return lastTime_;
    // Divided once, so a frame's time equals the same fraction of seconds written any way.
    return double(pts) * stream->time_base.num / stream->time_base.den;
}

// The next picture out of the decoder, reading packets as it needs them.
bool FfmpegVideoTrackReader::decode(AVFrame* into)
{
    if (!ended_ && input_->decodeNext(into, packet_, stream_, flushed_)) {
        lastTime_ = timeOf(into);
        return true;
    }
    ended_ = true;
    return false;
}

// The frame held back by the last seek, else a newly decoded one.
bool FfmpegVideoTrackReader::take(AVFrame* into)
{
    if (hasAhead_) {
        av_frame_unref(into);
        av_frame_move_ref(into, ahead_);
        hasAhead_ = false;
        return true;
    }
    av_frame_unref(into);
    return decode(into);
}

std::optional<double> FfmpegVideoTrackReader::next()
{
    if (!take(scratch_))
        return std::nullopt;
    makeCurrent(scratch_);
    return timeOf(current_);
}

void FfmpegVideoTrackReader::makeCurrent(AVFrame* frame)
{
    previousTime_ = hasCurrent_ ? std::optional(timeOf(current_)) : std::nullopt;
    av_frame_unref(current_);
    av_frame_move_ref(current_, frame);
    hasCurrent_ = true;
}

std::optional<double> FfmpegVideoTrackReader::trackEnd() const
{
    if (!hasCurrent_ || hasAhead_ || !ended_)
        return std::nullopt;
    const double time = timeOf(current_);
    const AVStream* stream = input_->format()->streams[stream_];
    if (current_->pkt_duration > 0)
        return time + double(current_->pkt_duration) * stream->time_base.num / stream->time_base.den;
    if (previousTime_ && *previousTime_ < time)
        return time + (time - *previousTime_);
    return std::nullopt;
}

bool FfmpegVideoTrackReader::keyFrameBetween(double from, double to) const
{
    AVStream* stream = input_->format()->streams[stream_];
    const double base = av_q2d(stream->time_base);
    const int index = av_index_search_timestamp(stream, int64_t(std::floor(to / base)), AVSEEK_FLAG_BACKWARD);
    if (index < 0)
        return to - from > forwardWindow;
    const AVIndexEntry* entry = avformat_index_get_entry(stream, index);
    return entry && double(entry->timestamp) * base > from;
}

void FfmpegVideoTrackReader::seekTo(double seconds, bool toStart)
{
    AVStream* stream = input_->format()->streams[stream_];
    const double base = av_q2d(stream->time_base);
    double target = seconds / base;
    // Saturate: a time far outside the file must not overflow the timestamp.
    target = std::clamp(target, -9.0e18, 9.0e18);
    const int64_t ts = toStart ? std::numeric_limits<int64_t>::min() + 1 : int64_t(std::floor(target));
    if (toStart || av_seek_frame(input_->format(), stream_, ts, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(input_->format(), stream_, std::numeric_limits<int64_t>::min(), ts, ts, 0);
    avcodec_flush_buffers(input_->decoder());
    av_frame_unref(current_);
    av_frame_unref(ahead_);
    hasCurrent_ = false;
    hasAhead_ = false;
    previousTime_.reset();
    flushed_ = false;
    ended_ = false;
}

std::optional<double> FfmpegVideoTrackReader::seek(double seconds)
{
    if (std::isnan(seconds))
        seconds = 0;
    // A frame a rounding error after the time asked for is the frame at that time.
    const double limit = seconds + 1e-9;
    if (hasCurrent_ && timeOf(current_) <= limit) {
        if ((hasAhead_ && timeOf(ahead_) > limit) || (!hasAhead_ && ended_))
            return timeOf(current_);
        if (keyFrameBetween(timeOf(current_), seconds))
            seekTo(seconds, false);
    } else {
        seekTo(seconds, false);
    }
    for (bool retried = false;;) {
        while (take(scratch_)) {
            const double time = timeOf(scratch_);
            if (hasCurrent_ && time > limit) {
                av_frame_move_ref(ahead_, scratch_);
                hasAhead_ = true;
                break;
            }
            const bool first = !hasCurrent_;
            makeCurrent(scratch_);
            if (first && time > limit)
                break; // landed past the time: handled below
        }
        if (!hasCurrent_ || timeOf(current_) <= limit || retried)
            break;
        // The seek landed after the time asked for (a bad index): read from the start.
        retried = true;
        seekTo(seconds, true);
    }
    if (!hasCurrent_)
        return std::nullopt;
    return timeOf(current_);
}

YuvPicture FfmpegVideoTrackReader::picture()
{
    if (!hasCurrent_ || (current_->format != AV_PIX_FMT_YUV420P && current_->format != AV_PIX_FMT_YUVJ420P))
        return {};
    const std::optional<YuvPicture::Matrix> matrix = pictureMatrix(current_->colorspace);
    if (!matrix || current_->width < 1 || current_->height < 1 || current_->linesize[0] <= 0
        || current_->linesize[1] <= 0 || current_->linesize[2] <= 0)
        return {};
    // A new reference to the decoder's buffers: the picture outlives the reader's next frame.
    AVFrame* kept = av_frame_clone(current_);
    if (!kept)
        return {};
    YuvPicture picture;
    picture.size = QSize(kept->width, kept->height);
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = kept->data[i];
        picture.strides[i] = kept->linesize[i];
    }
    picture.matrix = *matrix;
    picture.fullRange = isFullRange(*kept);
    picture.owner = std::shared_ptr<const void>(kept, [](const void* frame) {
        auto* owned = static_cast<AVFrame*>(const_cast<void*>(frame));
        av_frame_free(&owned);
    });
    return picture;
}

QImage FfmpegVideoTrackReader::image(const QRect& crop, QSize size)
{
    // A program that is quitting shows nothing more: a large picture is not converted.
    if (!hasCurrent_ || size.isEmpty() || FfmpegMediaInput::abandoned())
        return {};
    const QRect area = crop.intersected(QRect(0, 0, current_->width, current_->height));
    if (area.isEmpty())
        return {};
    AVFrame* view = av_frame_clone(current_);
    if (!view)
        return {};
    view->crop_left = size_t(area.left());
    view->crop_top = size_t(area.top());
    view->crop_right = size_t(current_->width - area.left() - area.width());
    view->crop_bottom = size_t(current_->height - area.top() - area.height());
    QImage out;
    if (av_frame_apply_cropping(view, AV_FRAME_CROP_UNALIGNED) >= 0) {
        scaler_ = sws_getCachedContext(scaler_, view->width, view->height, AVPixelFormat(view->format), size.width(),
                                       size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler_) {
            const int space = swsColorSpace(view->colorspace);
            const int range = isFullRange(*view) ? 1 : 0;
            // A cached context made anew starts with the default details: compare what it
            // holds, not what was set last.
            int* inverse = nullptr;
            int* table = nullptr;
            int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
            const bool same = sws_getColorspaceDetails(scaler_, &inverse, &srcRange, &table, &dstRange, &brightness,
                                                       &contrast, &saturation)
                                  >= 0
                              && srcRange == range && dstRange == 1
                              && std::equal(inverse, inverse + 4, sws_getCoefficients(space));
            if (!same)
                sws_setColorspaceDetails(scaler_, sws_getCoefficients(space), range, sws_getCoefficients(SWS_CS_DEFAULT),
                                         1, 0, 1 << 16, 1 << 16);
            out = images_.take(size, QImage::Format_ARGB32);
            uint8_t* planes[4] = {out.bits(), nullptr, nullptr, nullptr};
            const int strides[4] = {int(out.bytesPerLine()), 0, 0, 0};
            if (out.isNull()
                || sws_scale(scaler_, view->data, view->linesize, 0, view->height, planes, strides) != size.height())
                out = QImage();
        }
    }
    av_frame_free(&view);
    return out;
}
