#include "platform/ffmpeg/ffmpeg_gif_file.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/buffer.h>
#include <libavutil/opt.h>
}

#include <gif_lib.h>

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// A palette per frame follows what the screen shows; without dithering flat areas and text
// stay clean and compress well.
const char* const palettes = "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=none";

} // namespace

std::unique_ptr<FfmpegGifFile> FfmpegGifFile::open(const QString& path, const GifSettings& settings)
{
    if (settings.size.width() < 1 || settings.size.height() < 1 || settings.size.width() > 65535
        || settings.size.height() > 65535 || settings.delayCentiseconds < 1 || settings.loopCount < 0
        || settings.loopCount > 65535)
        return nullptr;
    std::unique_ptr<FfmpegGifFile> gif(new FfmpegGifFile);
    gif->settings_ = settings;
    gif->frame_ = av_frame_alloc();
    gif->filtered_ = av_frame_alloc();
    gif->buffers_ = av_buffer_pool_init(std::size_t(settings.size.width()) * 4 * std::size_t(settings.size.height()),
                                        nullptr);
    if (!gif->frame_ || !gif->filtered_ || !gif->buffers_ || !gif->setUpFilters())
        return nullptr;
    int error = 0;
    gif->file_ = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif->file_ || !gif->writeHeader())
        return nullptr;
    return gif;
}

bool FfmpegGifFile::writeHeader()
{
    EGifSetGifVersion(file_, true);
    if (EGifPutScreenDesc(file_, settings_.size.width(), settings_.size.height(), 8, 0, nullptr) == GIF_ERROR)
        return false;
    // The application block that tells viewers how often to play it.
    unsigned char application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    unsigned char loop[] = {1, static_cast<unsigned char>(settings_.loopCount & 0xff),
                            static_cast<unsigned char>(settings_.loopCount >> 8)};
    return EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR
           && EGifPutExtensionBlock(file_, sizeof application, application) != GIF_ERROR
           && EGifPutExtensionBlock(file_, sizeof loop, loop) != GIF_ERROR
           && EGifPutExtensionTrailer(file_) != GIF_ERROR;
}

bool FfmpegGifFile::setUpFilters()
{
    graph_ = avfilter_graph_alloc();
    if (!graph_)
        return false;
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
                                .arg(settings_.size.width())
                                .arg(settings_.size.height())
                                .arg(int(AV_PIX_FMT_BGRA))
                                .toLatin1();
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr, graph_)
            < 0
        || avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_)
               < 0)
        return false;
    const AVPixelFormat formats[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
        return false;
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool made = false;
    if (outputs && inputs) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        made = avfilter_graph_parse_ptr(graph_, palettes, &inputs, &outputs, nullptr) >= 0
               && avfilter_graph_config(graph_, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return made;
}

FfmpegGifFile::~FfmpegGifFile()
{
    if (file_) {
        int error = 0;
        EGifCloseFile(file_, &error);
    }
    avfilter_graph_free(&graph_);
    av_buffer_pool_uninit(&buffers_);
    av_frame_free(&filtered_);
    av_frame_free(&frame_);
}

bool FfmpegGifFile::add(const QImage& frame)
{
    if (failed_ || finished_ || frame.size() != settings_.size)
        return false;
    const QImage bgra = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
                                || frame.format() == QImage::Format_ARGB32_Premultiplied
                            ? frame
                            : frame.convertToFormat(QImage::Format_ARGB32);
    av_frame_unref(frame_);
    frame_->format = AV_PIX_FMT_BGRA;
    frame_->width = settings_.size.width();
    frame_->height = settings_.size.height();
    frame_->buf[0] = av_buffer_pool_get(buffers_);
    int result = frame_->buf[0] ? 0 : AVERROR(ENOMEM);
    if (result >= 0) {
        frame_->data[0] = frame_->buf[0]->data;
        frame_->linesize[0] = frame_->width * 4;
        const int row = frame_->width * 4;
        for (int y = 0; y < frame_->height; ++y) {
            auto* out = reinterpret_cast<quint32*>(frame_->data[0] + std::ptrdiff_t(y) * frame_->linesize[0]);
            const auto* in = reinterpret_cast<const quint32*>(bgra.constScanLine(y));
            if (bgra.format() == QImage::Format_ARGB32_Premultiplied || bgra.format() == QImage::Format_RGB32) {
                // A GIF has no partial transparency: every pixel is drawn opaque.
                for (int x = 0; x < frame_->width; ++x)
                    out[x] = in[x] | 0xff000000u;
            } else {
                std::memcpy(out, in, size_t(row));
            }
        }
        frame_->pts = count_ * settings_.delayCentiseconds;
        result = av_buffersrc_add_frame_flags(source_, frame_, 0);
    }
    if (result >= 0)
        result = pull();
    if (result < 0)
        failed_ = true;
    ++count_;
    return !failed_;
}

// Everything the filters have ready goes to the file.
int FfmpegGifFile::pull()
{
    for (;;) {
        const int result = av_buffersink_get_frame(sink_, filtered_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return 0;
        if (result < 0)
            return result;
        const bool written = write(*filtered_);
        av_frame_unref(filtered_);
        if (!written)
            return AVERROR(EIO);
    }
}

bool FfmpegGifFile::write(const AVFrame& frame)
{
    const int w = settings_.size.width();
    const int h = settings_.size.height();
    if (frame.width != w || frame.height != h || !frame.data[1])
        return false;
    const auto* palette = reinterpret_cast<const std::uint32_t*>(frame.data[1]);
    const bool first = shown_.empty();
    if (first)
        shown_.assign(size_t(w) * size_t(h), 0);

    // The rectangle that changes what a viewer sees, and an index no pixel uses.
    int left = w, top = h, right = -1, bottom = -1;
    bool used[256] = {};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = frame.data[0] + std::ptrdiff_t(y) * frame.linesize[0];
        const std::uint32_t* seen = shown_.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            used[row[x]] = true;
            if (first || (palette[row[x]] & 0xffffff) != seen[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return writeUnchanged();
    int transparent = NO_TRANSPARENT_COLOR;
    for (int i = 255; i >= 0 && transparent == NO_TRANSPARENT_COLOR; --i)
        if (!used[i])
            transparent = i;

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = settings_.delayCentiseconds;
    control.TransparentColor = first ? NO_TRANSPARENT_COLOR : transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR)
        return false;

    GifColorType colors[256];
    for (int i = 0; i < 256; ++i) {
        colors[i].Red = GifByteType(palette[i] >> 16);
        colors[i].Green = GifByteType(palette[i] >> 8);
        colors[i].Blue = GifByteType(palette[i]);
    }
    ColorMapObject* map = GifMakeMapObject(256, colors);
    if (!map)
        return false;
    const int width = right - left + 1;
    const bool described = EGifPutImageDesc(file_, left, top, width, bottom - top + 1, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!described)
        return false;
    line_.resize(size_t(width));
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row = frame.data[0] + std::ptrdiff_t(y) * frame.linesize[0];
        std::uint32_t* seen = shown_.data() + size_t(y) * size_t(w);
        for (int x = left; x <= right; ++x) {
            const std::uint32_t color = palette[row[x]] & 0xffffff;
            // Unchanged pixels let the frame before show through: long runs that compress well.
            if (!first && transparent != NO_TRANSPARENT_COLOR && color == seen[x]) {
                line_[size_t(x - left)] = GifPixelType(transparent);
            } else {
                line_[size_t(x - left)] = row[x];
                seen[x] = color;
            }
        }
        if (EGifPutLine(file_, line_.data(), width) == GIF_ERROR)
            return false;
    }
    return true;
}

// A frame that changes nothing: one transparent pixel with the smallest colour table keeps
// its place and its delay.
bool FfmpegGifFile::writeUnchanged()
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = settings_.delayCentiseconds;
    control.TransparentColor = 0;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    GifColorType colors[2] = {};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    if (!map)
        return false;
    GifPixelType pixel = 0;
    const bool written = EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_ERROR
                         && EGifPutImageDesc(file_, 0, 0, 1, 1, false, map) != GIF_ERROR
                         && EGifPutLine(file_, &pixel, 1) != GIF_ERROR;
    GifFreeMapObject(map);
    return written;
}

bool FfmpegGifFile::finish()
{
    if (finished_)
        return !failed_;
    finished_ = true;
    if (!failed_) {
        int result = av_buffersrc_add_frame_flags(source_, nullptr, 0);
        if (result >= 0)
            result = pull();
        if (result < 0)
            failed_ = true;
    }
    int error = 0;
    if (EGifCloseFile(file_, &error) == GIF_ERROR)
        failed_ = true;
    file_ = nullptr;
    return !failed_;
}
