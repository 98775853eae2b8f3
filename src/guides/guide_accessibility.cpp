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

GuideAccessibility::Request GuideAccessibility::requestAccessibility()
{
    switch (status_.state()) {
    case AccessibilityStatus::State::on:
        return Request::trusted;
    case AccessibilityStatus::State::unreachable:
        // A question whose yes cannot work is not asked.
        return Request::unreachable;
    case AccessibilityStatus::State::off:
        break;
    }
    if (!asker_)
        return Request::off;
    const bool yes = asker_->confirm(
        QStringLiteral("Turn on desktop accessibility?"),
        QStringLiteral("Guides read the labels of the controls you click and notice finished typing through the "
                       "desktop's accessibility service (AT-SPI). Kelvoran uses it only while a guide records. "
                       "Applications that are already open may need to be started again."),
        QStringLiteral("Turn On"));
    if (!yes)
        return Request::off;
    return status_.enable() ? Request::turnedOn : Request::off;
}
