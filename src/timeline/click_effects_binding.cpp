#include "timeline/click_effects_binding.h"

ValueBinding<ClickEffects> clickEffectsBinding(ValueBinding<CaptureProject> project)
{
    return {[project] { return project.get().edits.clickEffects.value_or(ClickEffects()); },
            [project](const ClickEffects& effects) {
                CaptureProject edited = project.get();
                edited.edits.clickEffects = effects;
                project.set(edited);
            }};
}
