#pragma once

class AppModel;
class SessionState;

// Keeps `state` in step with the model for as long as both live, and lets the views' requests
// reach the model.
void bindSessionState(AppModel& model, SessionState& state);
