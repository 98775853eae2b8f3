#include "platform/memory_defaults.h"

std::optional<QVariant> MemoryDefaults::stored(const QString& key) const
{
    auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}
