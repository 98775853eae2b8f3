#pragma once

#include "platform/media_access.h"
#include "platform/screen_capture.h"
#include "platform/window_visibility.h"

#include <QHash>
#include <QStringList>

#include <deque>
#include <exception>

// A display server in memory: displays and windows are what the test puts in; every grab,
// hide and show is written to `log` in order.
class FakeScreenCapture : public ScreenCapture, public WindowVisibility {
public:
    ShareableContent content;
    QList<ScreenInfo> screenList;
    QHash<std::uint32_t, QImage> displayImages; // whole displays, by id
    QHash<std::uint32_t, QImage> windowImages;  // by window id; absent means gone
    QHash<std::uint32_t, QRectF> frames;        // on-screen frames; absent means off screen
    QList<std::uint32_t> mapped;                // windows on screen, for hide and show
    QStringList log;
    std::exception_ptr contentError;                // thrown by every listing when set
    std::deque<std::exception_ptr> displayFailures; // one per display grab, null: succeed
    std::deque<QImage> nextDisplayImages;           // replaces the display's image, one per grab

    ShareableContent shareableContent() override
    {
        if (contentError)
            std::rethrow_exception(contentError);
        return content;
    }
    QList<ScreenInfo> screens() override { return screenList; }
    QImage grabDisplay(std::uint32_t displayID, const QRect& area, bool showCursor) override;
    QImage grabWindow(std::uint32_t windowID, bool showCursor) override;
    std::optional<QRectF> windowFrame(std::uint32_t windowID) override;
    QList<std::uint32_t> hideWindows(const QList<std::uint32_t>& windowIDs) override;
    void showWindows(const QList<std::uint32_t>& windowIDs) override;
};

class FakeMediaAccess : public MediaAccess {
public:
    QHash<MediaType, AuthorizationStatus> status;
    bool userGrants = false; // the answer to a request
    QList<MediaType> requests;
    QList<CaptureDevice> cameras;
    QList<CaptureDevice> microphones;

    QList<CaptureDevice> devices(MediaType type) override { return type == MediaType::video ? cameras : microphones; }
    AuthorizationStatus authorizationStatus(MediaType type) override
    {
        return status.value(type, AuthorizationStatus::authorized);
    }
    bool requestAccess(MediaType type) override
    {
        requests.append(type);
        return userGrants;
    }
};
