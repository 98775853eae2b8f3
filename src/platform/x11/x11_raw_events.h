#pragma once

#include <QString>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <thread>

// XInput2's raw events of every application on an X11 display, selected on the root window and
// read on a connection and thread of their own. The handler runs on that thread and may ask the
// server more through display().
class X11RawEvents {
public:
    using Handler = std::function<void(int type, const XIRawEvent& event)>;

    X11RawEvents() = default;
    ~X11RawEvents();
    X11RawEvents(const X11RawEvents&) = delete;
    X11RawEvents& operator=(const X11RawEvents&) = delete;

    // False when the display cannot be opened or has no XInput2.
    bool start(const QString& displayName, std::initializer_list<int> types, Handler handler);
    // Ends the reading thread and closes the connection; the handler is not called after.
    void stop();

    Display* display() const { return dpy_; }
    Window root() const { return root_; }
    // Whether the window carries this process's id, as its _NET_WM_PID says.
    bool ownedByThisProcess(Window w) const;

private:
    bool open(const QString& displayName, std::initializer_list<int> types);
    void run(const Handler& handler);
    void close();

    Display* dpy_ = nullptr;
    Window root_ = 0;
    int opcode_ = 0;
    Atom netWmPid_ = 0;
    int wake_[2] = {-1, -1}; // written to end the reading thread's wait
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
