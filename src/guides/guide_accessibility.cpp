#include "guides/guide_accessibility.h"

#include "guides/guide_file_asker.h"
#include "platform/accessibility_status.h"

GuideAccessibility::GuideAccessibility(AccessibilityStatus& status, GuideFileAsker* asker)
    : status_(status), asker_(asker)
{
}

bool GuideAccessibility::accessibilityTrusted() const
{
    return status_.isEnabled();
}

void GuideAccessibility::requestAccessibility()
{
    if (!asker_ || status_.isEnabled())
        return;
    const bool yes = asker_->confirm(
        QStringLiteral("Turn on desktop accessibility?"),
        QStringLiteral("Guides read the labels of the controls you click and notice finished typing through the "
                       "desktop's accessibility service (AT-SPI). Kelvoran uses it only while a guide records. "
                       "Applications that are already open may need to be started again."),
        QStringLiteral("Turn On"));
    if (yes)
        status_.enable();
}
