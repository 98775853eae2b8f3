#pragma once

#include "platform/pointer_clicks.h"

#include <QString>

#include <memory>
#include <optional>

// Mouse presses of every application on an X11 display, from XInput2's raw button events on
// the root window, read on a connection and thread of their own. Raw events carry no place,
// so the pointer is asked where it is as each press arrives.
class X11PointerClicks final : public PointerClicks {
public:
    explicit X11PointerClicks(QString displayName = {});
    ~X11PointerClicks() override;

    bool start(Handler handler) override;
    void stop() override;

    // The button number reported for an X button; nothing for the wheel (4 to 7).
    static std::optional<int> buttonNumber(unsigned xButton);

private:
    struct Impl;
    QString displayName_;
    std::unique_ptr<Impl> d;
};
