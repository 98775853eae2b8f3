#pragma once

#include "model/kelv_error.h"

#include <QString>

#include <functional>
#include <optional>

// The sentence of the KelvError that `call` throws, or nothing when it throws none.
inline std::optional<QString> thrownMessage(const std::function<void()>& call)
{
    try {
        call();
    } catch (const KelvError& error) {
        return error.message();
    }
    return std::nullopt;
}
