#pragma once

class AppModel;

// Once per launch, when the main window appears: after the work already queued has run,
// ask for a capture folder when none is chosen, then open Settings on the permission
// checklist unless it has been reviewed. While a recording or a capture runs, or the Help
// or recovery sheet is up, nothing is asked and the check waits for the next appearance.
void runStartupChecks(AppModel& model);

inline constexpr int permissionsSection = 4;
