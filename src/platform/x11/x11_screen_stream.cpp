#include "platform/x11/x11_screen_stream.h"

#include "model/kelv_error.h"
#include "platform/frame_schedule.h"
#include "platform/host_clock.h"
#include "platform/x11/x11_session.h"

// Xlib's macros clash with Qt's headers: X11 comes last.
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_image.h"
#include "platform/x11/x11_shm_frames.h"
#include "platform/x11/x11_window_list.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace {

timespec toTimespec(double seconds)
{
    timespec t{};
    t.tv_sec = time_t(std::floor(seconds));
    t.tv_nsec = long((seconds - std::floor(seconds)) * 1e9);
    return t;
}

class X11ScreenStream final : public ScreenStream {
public:
    X11ScreenStream(const QString& displayName, const ScreenStreamSettings& settings) : settings_(settings)
    {
        const QByteArray name = displayName.toLocal8Bit();
        dpy_ = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
        if (!dpy_)
            throw KelvError(needsX11SessionMessage());
        X11Errors::watch(dpy_);
        screen_ = DefaultScreen(dpy_);
        root_ = RootWindow(dpy_, screen_);
        windows_ = std::make_unique<X11WindowList>(dpy_, root_);
        int major = 0, minor = 0, event = 0, error = 0;
        Bool pixmaps = False;
        if (XShmQueryVersion(dpy_, &major, &minor, &pixmaps))
            frames_ = std::make_unique<ShmFramePool>(dpy_);
        hasFixes_ = XFixesQueryExtension(dpy_, &event, &error);
        if (settings_.windowID && XCompositeQueryExtension(dpy_, &event, &error)) {
            major = 0;
            minor = 2;
            XCompositeQueryVersion(dpy_, &major, &minor);
            if (major > 0 || minor >= 2) {
                // Keeps every top-level window's contents in a pixmap of its own for as long
                // as this connection lives, so a covered window still comes out whole.
                X11Errors::Trap trap(dpy_);
                XCompositeRedirectSubwindows(dpy_, root_, CompositeRedirectAutomatic);
                hasComposite_ = !trap.failed();
            }
        }
    }

    ~X11ScreenStream() override
    {
        stop();
        frames_.reset();
        X11Errors::forget(dpy_);
        XCloseDisplay(dpy_);
    }

    void start(FrameHandler frames, StopHandler) override
    {
        if (thread_.joinable())
            return;
        if (!settings_.windowID && settings_.area.isEmpty())
            throw KelvError(QStringLiteral("The capture region is invalid. Select the area again."));
        stopping_ = false;
        thread_ = std::thread([this, frames = std::move(frames)] { run(frames); });
    }

    void stop() override
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run(const FrameHandler& frames)
    {
        FrameSchedule schedule(hostTime(), settings_.frameInterval);
        while (!stopping_) {
            const timespec wake = toTimespec(schedule.due());
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {}
            if (stopping_)
                break;
            grabbedAt_ = hostTime();
            QImage image = grab();
            // Where the picture was read, not where it was due: late grabs keep their time.
            const double at = schedule.take(grabbedAt_);
            if (!image.isNull())
                frames(MediaSample::video(std::move(image), at, schedule.interval()));
        }
    }

    QImage grab()
    {
        QImage image;
        QPoint origin;
        if (settings_.windowID) {
            const Window w = Window(*settings_.windowID);
            auto a = windows_->attributes(w);
            if (!a || a->map_state != IsViewable)
                return {};
            auto frame = windows_->frame(w, *a);
            if (!frame)
                return {};
            origin = frame->topLeft();
            if (hasComposite_)
                image = grabWindowPixmap(w, *a);
            if (image.isNull())
                image = grabShared(root_, frame->intersected(screenRect()), DefaultVisual(dpy_, screen_),
                                   DefaultDepth(dpy_, screen_), nullptr);
        } else {
            const QRect area = settings_.area.intersected(screenRect());
            origin = area.topLeft();
            image = grabShared(root_, area, DefaultVisual(dpy_, screen_), DefaultDepth(dpy_, screen_), nullptr);
        }
        if (!image.isNull() && settings_.showCursor)
            drawCursor(image, origin);
        return image;
    }

    QRect screenRect() const { return QRect(0, 0, DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)); }

    QImage grabWindowPixmap(Window w, const XWindowAttributes& a)
    {
        X11Errors::Trap trap(dpy_);
        const Pixmap pixmap = XCompositeNameWindowPixmap(dpy_, w);
        if (trap.failed() || !pixmap)
            return {};
        QImage image = grabShared(pixmap, QRect(0, 0, a.width, a.height), a.visual, a.depth, a.visual);
        XFreePixmap(dpy_, pixmap);
        return image;
    }

    // `area` of `drawable` into a free buffer of the ring, which then is the frame.
    QImage grabShared(Drawable drawable, const QRect& area, Visual* visual, int depth, Visual* masks)
    {
        if (area.isEmpty())
            return {};
        if (!frames_ || !frames_->usable())
            return grabCopied(drawable, area, depth, masks);
        // Every buffer is still with the encoder (catching up after a stall): wait for one.
        // The frame then shows, and is timed at, the moment it is read.
        while (frames_->inUse() >= X11ScreenStreams::ringSize) {
            if (stopping_)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        grabbedAt_ = hostTime();
        return frames_->grab(drawable, area, visual, depth, masks);
    }

    // For a server that cannot share memory with us: a plain read, copied into a frame.
    QImage grabCopied(Drawable drawable, const QRect& area, int depth, Visual* masks)
    {
        X11Errors::Trap trap(dpy_);
        grabbedAt_ = hostTime();
        QImage image = readImage(dpy_, drawable, area, depth, masks);
        return trap.failed() ? QImage() : image;
    }

    void drawCursor(QImage& image, QPoint origin)
    {
        if (hasFixes_)
            ::drawCursor(dpy_, image, origin);
    }

    ScreenStreamSettings settings_;
    Display* dpy_ = nullptr;
    int screen_ = 0;
    Window root_ = 0;
    std::unique_ptr<X11WindowList> windows_;
    std::unique_ptr<ShmFramePool> frames_;
    bool hasFixes_ = false;
    bool hasComposite_ = false;
    std::atomic<bool> stopping_{false};
    double grabbedAt_ = 0; // host time at which the pixels of the current grab were read
    std::thread thread_;
};

} // namespace

std::unique_ptr<ScreenStream> X11ScreenStreams::open(const ScreenStreamSettings& settings)
{
    if (displayName_.isEmpty()) {
        if (auto problem = x11SessionProblem(QProcessEnvironment::systemEnvironment()))
            throw KelvError(*problem);
    }
    return std::make_unique<X11ScreenStream>(displayName_, settings);
}
