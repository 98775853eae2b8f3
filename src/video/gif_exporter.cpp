#include "video/gif_exporter.h"

#include "model/kelv_error.h"
#include "platform/awaitables.h"
#include "platform/gif_file.h"
#include "video/frame_grabber.h"

#include <QCoreApplication>

qint64 GIFExporter::frameCount(qint64 duration)
{
    if (duration <= 0)
        return 0;
    return (duration + frameDuration - 1) / frameDuration;
}

void GIFExporter::exportNow(const VideoCompositionResult& result, const QString& path,
                            const std::function<void(float)>& progress, std::stop_token stop)
{
    const qint64 duration = result.asset ? result.asset->duration() : 0;
    if (!(duration > 0 && duration <= longestDuration) || !result.video)
        throw KelvError(
            QStringLiteral("GIF export supports up to 30 seconds. Trim the recording first. GIFs have no audio."));
    const qint64 n = frameCount(duration);

    FrameGrabber grabber(readers_, result, largestSize);
    const std::unique_ptr<GifFile> gif = files_.create(path, GifSettings{grabber.imageSize(), 10, 0});
    if (!gif)
        throw KelvError(QStringLiteral("Could not create GIF."));

    const KelvError unfinished(QStringLiteral("GIF export could not finish."));
    for (qint64 i = 0; i < n; ++i) {
        if (stop.stop_requested())
            throw TaskCancelled();
        const QImage frame = grabber.image(i * frameDuration);
        // A file that cannot be written cannot be finished: no use drawing more frames.
        if (!gif->add(frame))
            throw unfinished;
        if (progress)
            progress(float(i + 1) / float(n));
    }
    if (!gif->finish())
        throw unfinished;
}

Task<void> GIFExporter::exportTo(VideoCompositionResult result, QString path, std::function<void(float)> progress,
                                 std::stop_token stop)
{
    const auto report = [&progress](float value) {
        if (progress)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [progress, value] { progress(value); }, Qt::QueuedConnection);
    };
    auto work = [this, &result, &path, &report, &stop](std::stop_token cancelled) {
        std::stop_source either;
        std::stop_callback onCancel(cancelled, [&either] { either.request_stop(); });
        std::stop_callback onStop(stop, [&either] { either.request_stop(); });
        exportNow(result, path, report, either.get_token());
    };
    co_await onStoppableWorker(work, &longWorkPool());
}
