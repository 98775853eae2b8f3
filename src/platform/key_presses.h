#pragma once

#include <functional>

// One key pressed in any application, reduced to what deciding on typing needs: never which
// character it was.
struct PressedKey {
    enum class Key {
        other,
        ending, // Return, Tab or the keypad's Enter
        arrow,
        paste,  // V with Ctrl held
    };
    Key key = Key::other;
    bool ctrl = false;
    bool alt = false;
    bool super = false;
    bool ownProcess = false; // the key goes to a window of this process
};

// Watches the key presses of every application. start() returns false when the display offers
// no way to watch them; the handler then is never called.
class KeyPresses {
public:
    using Handler = std::function<void(const PressedKey&)>;

    virtual ~KeyPresses() = default; // stops first
    // The handler runs on a thread of the watcher's own. A second start replaces the first.
    virtual bool start(Handler handler) = 0;
    // Returns once the handler runs no more.
    virtual void stop() = 0;
};
