#pragma once

#include "platform/key_presses.h"

#include <QString>

#include <memory>

// Key presses of every application on an X11 display, from XInput2's raw key events on the
// root window, read on a connection and thread of their own. Raw events carry no modifier
// state: the held modifiers are followed from the same stream.
class X11KeyPresses final : public KeyPresses {
public:
    explicit X11KeyPresses(QString displayName = {});
    ~X11KeyPresses() override;

    bool start(Handler handler) override;
    void stop() override;

private:
    struct Impl;
    QString displayName_;
    std::unique_ptr<Impl> d;
};
