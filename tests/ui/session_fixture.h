#pragma once

// A model as AppModelFixture builds it, and the session state its views read, bound to it.
#include "app/app_model_fixture.h"
#include "app/session_state_binding.h"
#include "ui/session_state.h"

class SessionFixture : public AppModelFixture {
protected:
    // Bound again whenever the fixture has made a new model.
    SessionState& session()
    {
        if (!session_ || boundTo_ != model.get()) {
            session_ = std::make_unique<SessionState>();
            bindSessionState(*model, *session_);
            boundTo_ = model.get();
        }
        return *session_;
    }

private:
    std::unique_ptr<SessionState> session_;
    const AppModel* boundTo_ = nullptr;
};
