#pragma once

#include "model/capture_project.h"
#include "model/click_effects.h"
#include "widgets/value_binding.h"

// The click effects of a recording as the video editor hands them to its click panel: a
// project without its own reads as ClickEffects(), and a write stores the whole value.
ValueBinding<ClickEffects> clickEffectsBinding(ValueBinding<CaptureProject> project);
