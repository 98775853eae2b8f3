#include "guides/marked_steps.h"

#include "guides/step_guide.h"
#include "guides/step_marker.h"
#include "library/screenshot_png.h"
#include "model/kelv_error.h"
#include "platform/worker_pool.h"

#include <QThreadPool>

#include <memory>

MarkedSteps::MarkedSteps(const StepGuide& guide, Form form) : guide_(guide), form_(form)
{
    startAhead();
}

MarkedSteps::~MarkedSteps()
{
    for (std::future<Made>& made : pending_)
        made.wait();
}

void MarkedSteps::startAhead()
{
    // One for each thread of the pool, and one more waiting, so no core idles while the
    // caller takes a step.
    const qsizetype ahead = qsizetype(piecesPool().maxThreadCount()) + 1;
    while (started_ < guide_.steps.size() && qsizetype(pending_.size()) < ahead) {
        const qsizetype index = started_++;
        auto job = std::make_shared<std::packaged_task<Made()>>([this, index] {
            Made made;
            made.image = renderStepMarker(guide_.steps[index], int(index) + 1, guide_.markerStyle());
            // Opaque pixels say so in their format: a PDF then stores them without a mask.
            if (form_ == Form::image && made.image && isOpaque(*made.image)
                && made.image->format() == QImage::Format_ARGB32_Premultiplied)
                made.image->reinterpretAsFormat(QImage::Format_RGB32);
            if (form_ == Form::png) {
                made.png = made.image ? stepPng(*made.image) : std::nullopt;
                made.image.reset();
            }
            return made;
        });
        pending_.push_back(job->get_future());
        piecesPool().start([job] { (*job)(); });
    }
}

MarkedSteps::Made MarkedSteps::next()
{
    if (pending_.empty())
        return {};
    Made made = pending_.front().get();
    pending_.pop_front();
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

std::optional<QByteArray> stepPng(const QImage& marked)
{
    try {
        return ScreenshotPng::encode(marked).bytes;
    } catch (const KelvError&) {
        return std::nullopt;
    }
}
