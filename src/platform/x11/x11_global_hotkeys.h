#pragma once

#include "platform/global_hotkeys.h"

#include <QHash>

#include <memory>

class QSocketNotifier;

// Hot keys as passive key grabs on the root window, on a display connection of their own so
// the key events come to us and not to the toolkit. Every combination is grabbed four times,
// with and without Caps Lock and Num Lock, so those locks never disable a hot key.
class X11GlobalHotkeys final : public GlobalHotkeys {
    Q_OBJECT
public:
    // Opens the display named by DISPLAY (or `displayName`); without one every grab is refused.
    explicit X11GlobalHotkeys(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11GlobalHotkeys() override;

    bool grab(int id, quint32 keysym, quint32 modifiers) override;
    void release(int id) override;

private:
    struct Grab {
        int keycode;
        unsigned modifiers;
    };
    struct Connection;

    void readEvents();
    void readQueuedLater();
    unsigned numLockMask() const;

    std::unique_ptr<Connection> connection_;
    QSocketNotifier* notifier_ = nullptr;
    QHash<int, Grab> grabs_;
};
