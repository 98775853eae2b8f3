// Keys pressed with xdotool on a display of the test's own, as the guide's typing monitor
// receives them: reduced to their kind and the modifiers held, and marked when they go to a
// window of this process.
#include "platform/x11/x11_key_presses.h"

#include "support/child_display.h"
#include "support/event_wait.h"

#include <QWidget>

#include <mutex>

#include <gtest/gtest.h>

namespace {

constexpr const char* childVariable = "KELVORAN_KEY_PRESSES_CHILD";

class Received {
public:
    void add(const PressedKey& key)
    {
        std::lock_guard lock(mutex_);
        keys_.append(key);
    }
    QList<PressedKey> keys()
    {
        std::lock_guard lock(mutex_);
        return keys_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        keys_.clear();
    }

private:
    std::mutex mutex_;
    QList<PressedKey> keys_;
};

TEST(X11KeyPresses, KeysAreReducedToWhatTypingNeeds)
{
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, {.screen = "800x600x24"});
        return;
    }
    using K = PressedKey::Key;
    struct Case {
        const char* keys;
        K key;
        bool ctrl, alt, super;
    };
    const Case cases[] = {
        {"a", K::other, false, false, false},
        {"shift+a", K::other, false, false, false},
        {"v", K::other, false, false, false},
        {"Return", K::ending, false, false, false},
        {"Tab", K::ending, false, false, false},
        {"KP_Enter", K::ending, false, false, false},
        {"Left", K::arrow, false, false, false},
        {"Down", K::arrow, false, false, false},
        {"ctrl+v", K::paste, true, false, false},
        {"ctrl+s", K::other, true, false, false},
        {"alt+f", K::other, false, true, false},
        {"super+e", K::other, false, false, true},
        {"ctrl+alt+v", K::paste, true, true, false},
    };
    X11KeyPresses watcher;
    Received received;
    ASSERT_TRUE(watcher.start([&](const PressedKey& key) { received.add(key); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        received.clear();
        xdotool({"key", c.keys});
        // Modifiers alone are no keys: exactly one arrives.
        ASSERT_TRUE(waitUntil([&] { return !received.keys().isEmpty(); }, 10000));
        xdotool({"key", "b"}); // a marker: everything before it has arrived
        ASSERT_TRUE(waitUntil([&] { return received.keys().size() >= 2; }, 10000));
        const QList<PressedKey> keys = received.keys();
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0].key, c.key);
        EXPECT_EQ(keys[0].ctrl, c.ctrl);
        EXPECT_EQ(keys[0].alt, c.alt);
        EXPECT_EQ(keys[0].super, c.super);
        EXPECT_FALSE(keys[0].ownProcess);
        // Modifiers released with the key leave the next one plain.
        EXPECT_EQ(keys[1].key, K::other);
        EXPECT_FALSE(keys[1].ctrl || keys[1].alt || keys[1].super);
    }

    // A key into a window of this process.
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 10000));
    xdotool({"mousemove", "250", "200"});
    received.clear();
    xdotool({"key", "a"});
    ASSERT_TRUE(waitUntil([&] { return !received.keys().isEmpty(); }, 10000));
    EXPECT_TRUE(received.keys()[0].ownProcess);
}

} // namespace
