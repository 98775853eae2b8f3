// kelvoran:// actions and opened recording packages.
#include "app/app_model.h"

#include "app/kelvoran_url.h"
#include "library/library.h"
#include "model/kelv_error.h"

void AppModel::handleURL(const QString& text)
{
    if (const std::optional<QString> package = recordingPackagePath(text)) {
        importRecordingPackage(*package);
        return;
    }
    const std::optional<KelvoranUrl> url = KelvoranUrl::parse(text);
    if (!url)
        return; // another scheme, another file, or no scheme at all
    const QString action = url->host.value_or(QString());

    if (action == QStringLiteral("capture")) {
        takeScreenshotWhenFree({url->queryValue(QStringLiteral("destination")),
                                url->queryValue(QStringLiteral("repeat")) == QStringLiteral("true"), false});
    } else if (action == QStringLiteral("record")) {
        startRecording();
    } else if (action == QStringLiteral("stop")) {
        stopRecording();
    } else if (action == QStringLiteral("pause")) {
        togglePause();
    } else if (action == QStringLiteral("scroll")) {
        if (scrollCount_ > 0)
            addScrollFrame();
        else
            takeScreenshotWhenFree({std::nullopt, false, true});
    } else if (action == QStringLiteral("finish-scroll")) {
        finishScrollingScreenshot();
    } else if (action == QStringLiteral("layout")) {
        runLayoutAction(url->queryValue(QStringLiteral("mode")));
    } else if (action == QStringLiteral("library")) {
        showMainWindow();
    } else {
        setError(QStringLiteral("Unknown Kelvoran action."));
    }
}

void AppModel::takeScreenshotWhenFree(PendingCapture capture)
{
    // A screenshot under way (busy, not recording) finishes first; the link's sender has
    // been told its request arrived, so it is taken afterwards rather than dropped.
    if (!(busy_ && !recording_) && pendingCaptures_.isEmpty()) {
        takeScreenshot(std::move(capture.destination), capture.repeatLast, capture.scrolling);
        return;
    }
    if (pendingCaptures_.size() >= maxPendingCaptures) {
        setError(QStringLiteral("Kelvoran is still taking earlier screenshots. Ask again once they are done."));
        return;
    }
    pendingCaptures_.append(std::move(capture));
    if (!busy_) // only earlier requests wait, with no change of state to come
        QMetaObject::invokeMethod(this, &AppModel::takePendingCapture, Qt::QueuedConnection);
}

void AppModel::takePendingCapture()
{
    if (busy_ || pendingCaptures_.isEmpty())
        return;
    // What the flows refuse now (a recording or a scrolling screenshot runs) is refused as
    // it would have been when the link came.
    const PendingCapture next = pendingCaptures_.takeFirst();
    takeScreenshot(next.destination, next.repeatLast, next.scrolling);
    if (!busy_ && !pendingCaptures_.isEmpty()) // refused: the next need not wait for a change
        QMetaObject::invokeMethod(this, &AppModel::takePendingCapture, Qt::QueuedConnection);
}

void AppModel::runLayoutAction(const std::optional<QString>& mode)
{
    if (!mode)
        return;
    const std::optional<CameraLayout> layout = CameraLayout::fromRawValue(*mode);
    if (!layout || !recording_)
        return;
    switchLayout(*layout);
}

void AppModel::importRecordingPackage(const QString& path)
{
    if (recording_ || busy_ || exporting_) {
        setError(QStringLiteral("Finish your capture or export before opening a recording."));
        return;
    }
    if (!library().ensureCaptureFolder())
        return;
    QUuid id;
    if (!attempt([&] { id = library().importRecording(path); }))
        return;
    setSelection(id);
    setEditingClipboardPreview(false);
    showMainWindow();
}
