#include "recognition/intelligence_consent.h"

#include "platform/defaults.h"

IntelligenceConsent::IntelligenceConsent(Defaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}

bool IntelligenceConsent::enabled() const
{
    return defaults_.boolean(key);
}

void IntelligenceConsent::setEnabled(bool enabled)
{
    if (enabled == this->enabled())
        return;
    defaults_.setBool(key, enabled);
    emit changed(enabled);
}
