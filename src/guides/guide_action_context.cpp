#include "guides/guide_action_context.h"

#include "model/text_characters.h"
#include "recognition/redaction_rules.h"

namespace {

// Recognized text can be a whole paragraph: bounded here too, whoever filled it in.
QString boundedNearbyText(const QString& text)
{
    return TextCharacters::leading(text, GuideActionContext::nearbyTextLimit);
}

} // namespace

GuideActionContext GuideActionContext::withNearbyText(const QString& text) const
{
    GuideActionContext copy = *this;
    copy.nearbyText = boundedNearbyText(text);
    return copy;
}

QString GuideActionContext::prompt() const
{
    if (secure)
        return QStringLiteral("Protected field. Do not describe or infer its contents.");
    const QString visible =
        RedactionRules::kinds(visibleValue).isEmpty() ? visibleValue : QStringLiteral("[private identifier omitted]");
    return QStringLiteral("Action: ") + kind + QStringLiteral("\nControl label: ") + label
           + QStringLiteral("\nVisible field text: ") + visible
           + QStringLiteral("\nText near click in captured image (not a verified control label): ")
           + boundedNearbyText(nearbyText);
}

QString GuideActionContext::fallbackInstruction() const
{
    if (kind == QLatin1String("manual"))
        return QStringLiteral("Describe the action shown in this step.");
    if (secure)
        return QStringLiteral("Enter your password or private information.");
    if (kind == QLatin1String("typing")) {
        return label.isEmpty() ? QStringLiteral("Enter text in the highlighted field.")
                               : QStringLiteral("Enter text in ") + label + u'.';
    }
    if (!label.isEmpty())
        return QStringLiteral("Click ") + label + u'.';
    const QString nearby = boundedNearbyText(nearbyText);
    if (!nearby.isEmpty())
        return QStringLiteral("Click near \u201C") + nearby + QStringLiteral("\u201D.");
    return QStringLiteral("Click the highlighted control.");
}
