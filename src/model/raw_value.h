#pragma once

#include <QString>

#include <optional>

// The case of a stored enumeration whose raw value is exactly `raw` (case-sensitive), if any.
template <class E>
std::optional<E> caseWithRawValue(const QString& raw)
{
    for (E value : E::allCases())
        if (value.rawValue() == raw)
            return value;
    return std::nullopt;
}
