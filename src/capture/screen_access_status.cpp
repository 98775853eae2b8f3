#include "capture/screen_access_status.h"

#include "capture/capture_permission.h"

ScreenAccessStatus::ScreenAccessStatus(Verify verify, QObject* parent) : QObject(parent), verify_(std::move(verify)) {}

QString ScreenAccessStatus::label(State state)
{
    switch (state) {
    case State::unchecked:
        return QStringLiteral("Not checked");
    case State::checking:
        return QStringLiteral("Checking access");
    case State::allowed:
        return QStringLiteral("Allowed");
    case State::denied:
        return QStringLiteral("Access not confirmed");
    case State::unavailable:
        return QStringLiteral("Could not verify access");
    }
    return {};
}

void ScreenAccessStatus::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

Task<void> ScreenAccessStatus::check()
{
    if (state_ == State::checking)
        co_return;
    setState(State::checking);
    Task<void> probe = verify_();
    const Caught<void> outcome = co_await caught(probe);
    if (outcome) {
        setState(State::allowed);
        co_return;
    }
    bool declined = false;
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const CapturePermission& permission) {
        declined = permission.value() == CapturePermission::screenRecording;
    } catch (...) {
    }
    setState(declined ? State::denied : State::unavailable);
    emit reviewFailure();
}
