#pragma once

#include "platform/global_hotkeys.h"

#include <QMap>
#include <QSet>

// Hot keys without a desktop: grabs are recorded, chosen combinations are refused as if
// another program held them, and presses are sent by the test.
class FakeGlobalHotkeys final : public GlobalHotkeys {
public:
    struct Combination {
        quint32 keysym;
        quint32 modifiers;
        bool operator==(const Combination&) const = default;
    };

    QMap<int, Combination> grabbed;
    QList<Combination> heldElsewhere;
    int grabCalls = 0;

    bool grab(int id, quint32 keysym, quint32 modifiers) override
    {
        ++grabCalls;
        grabbed.remove(id);
        if (heldElsewhere.contains(Combination{keysym, modifiers}))
            return false;
        grabbed.insert(id, Combination{keysym, modifiers});
        return true;
    }
    void release(int id) override { grabbed.remove(id); }

    // Presses the combination like the desktop would: only grabbed ones are reported.
    void press(quint32 keysym, quint32 modifiers)
    {
        for (auto it = grabbed.cbegin(); it != grabbed.cend(); ++it)
            if (it.value() == Combination{keysym, modifiers})
                emit pressed(it.key());
    }
};
