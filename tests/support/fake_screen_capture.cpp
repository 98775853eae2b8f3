#include "support/fake_screen_capture.h"

QImage FakeScreenCapture::grabDisplay(std::uint32_t displayID, const QRect& area, bool showCursor)
{
    log.append(QStringLiteral("grab display %1%2").arg(displayID).arg(showCursor ? " with cursor" : ""));
    if (!displayFailures.empty()) {
        const std::exception_ptr failure = displayFailures.front();
        displayFailures.pop_front();
        if (failure)
            std::rethrow_exception(failure);
    }
    if (!nextDisplayImages.empty()) {
        displayImages.insert(displayID, nextDisplayImages.front());
        nextDisplayImages.pop_front();
    }
    if (!displayImages.contains(displayID))
        throw Gone("gone");
    return displayImages.value(displayID).copy(area);
}

QImage FakeScreenCapture::grabWindow(std::uint32_t windowID, bool showCursor)
{
    log.append(QStringLiteral("grab window %1%2").arg(windowID).arg(showCursor ? " with cursor" : ""));
    if (!windowImages.contains(windowID))
        throw Gone("gone");
    return windowImages.value(windowID);
}

std::optional<QRectF> FakeScreenCapture::windowFrame(std::uint32_t windowID)
{
    if (!frames.contains(windowID))
        return std::nullopt;
    return frames.value(windowID);
}

QList<std::uint32_t> FakeScreenCapture::hideWindows(const QList<std::uint32_t>& windowIDs)
{
    QList<std::uint32_t> hidden;
    for (std::uint32_t id : windowIDs) {
        if (mapped.removeAll(id))
            hidden.append(id);
    }
    QStringList names;
    for (std::uint32_t id : hidden)
        names.append(QString::number(id));
    log.append(QStringLiteral("hide %1").arg(names.join(',')));
    return hidden;
}

void FakeScreenCapture::showWindows(const QList<std::uint32_t>& windowIDs)
{
    QStringList names;
    for (std::uint32_t id : windowIDs) {
        mapped.append(id);
        names.append(QString::number(id));
    }
    log.append(QStringLiteral("show %1").arg(names.join(',')));
}
