#pragma once

#include "platform/task.h"

#include <QObject>
#include <QString>

#include <functional>

// The screen-capture access as a probe found it. The probe is an operation that returns when
// the screen can be captured and fails otherwise.
class ScreenAccessStatus final : public QObject {
    Q_OBJECT

public:
    enum class State { unchecked, checking, allowed, denied, unavailable };
    using Verify = std::function<Task<void>()>;

    explicit ScreenAccessStatus(Verify verify, QObject* parent = nullptr);

    State state() const { return state_; }
    static QString label(State state);

    // Runs the probe, one at a time: a check while one runs returns at once. A refusal of the
    // screen-capture permission is `denied`; any other failure `unavailable`.
    Task<void> check();

signals:
    void stateChanged();
    // The probe failed, however it did.
    void reviewFailure();

private:
    void setState(State state);

    Verify verify_;
    State state_ = State::unchecked;
};
