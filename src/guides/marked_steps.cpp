#include "guides/marked_steps.h"

#include "guides/step_guide.h"
#include "guides/step_marker.h"
#include "library/screenshot_png.h"
#include "model/kelv_error.h"
#include "platform/foreign_picture.h"
#include "platform/quit_request.h"
#include "platform/worker_pool.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>

#include <memory>

MarkedSteps::MarkedSteps(const StepGuide& guide, Form form) : guide_(guide), form_(form)
{
    startAhead();
}

MarkedSteps::~MarkedSteps()
{
    for (Pending& pending : pending_)
        pending.made.wait();
}

void MarkedSteps::startAhead()
{
    // One for each thread of the pool, and one more waiting, so no core idles while the
    // caller takes a step.
    const qsizetype ahead = qsizetype(piecesPool().maxThreadCount()) + 1;
    while (started_ < guide_.steps.size() && qsizetype(pending_.size()) < ahead && !quitRequested()) {
        const qint64 cost = markedStepCost(guide_.steps[started_].imagePNG);
        if (held_ > 0 && held_ + cost > budget)
            return;
        const qsizetype index = started_++;
        auto job = std::make_shared<std::packaged_task<Made()>>([this, index] {
            Made made;
            if (quitRequested())
                return made;
            made.image = renderStepMarker(guide_.steps[index], int(index) + 1, guide_.markerStyle(), quitRequested);
            // Opaque pixels say so in their format: a PDF then stores them without a mask.
            if (form_ == Form::image && made.image && isOpaque(*made.image)
                && made.image->format() == QImage::Format_ARGB32_Premultiplied)
                made.image->reinterpretAsFormat(QImage::Format_RGB32);
            if (form_ == Form::png) {
                made.png = made.image && !quitRequested() ? stepPng(*made.image) : std::nullopt;
                made.image.reset();
            }
            return made;
        });
        pending_.push_back({job->get_future(), cost});
        held_ += cost;
        piecesPool().start([job] { (*job)(); });
    }
}

MarkedSteps::Made MarkedSteps::next()
{
    held_ -= taken_;
    taken_ = 0;
    stopWhenQuitting();
    startAhead();
    if (pending_.empty())
        return {};
    Pending pending = std::move(pending_.front());
    pending_.pop_front();
    Made made = pending.made.get();
    taken_ = pending.cost;
    stopWhenQuitting();
    startAhead();
    return made;
}

std::optional<QImage> MarkedSteps::nextImage()
{
    return next().image;
}

std::optional<QByteArray> MarkedSteps::nextPng()
{
    return next().png;
}

qint64 markedStepCost(const QByteArray& picture)
{
    QBuffer buffer;
    buffer.setData(picture);
    QImageReader reader;
    if (!buffer.open(QIODevice::ReadOnly) || !ForeignPicture::open(reader, &buffer))
        return 0; // not decoded at all
    // Another format's reader may decode it at a size no header told.
    const QSize size = reader.size();
    if (!ForeignPicture::sizedFormats().contains(reader.format()) || size.isEmpty())
        return MarkedSteps::budget;
    return qint64(size.width()) * size.height() * 4 * 2;
}

std::optional<QByteArray> stepPng(const QImage& marked)
{
    try {
        return ScreenshotPng::encode(marked, ScreenshotPng::compressionLevel, quitRequested).bytes;
    } catch (const KelvError&) {
        return std::nullopt;
    }
}
