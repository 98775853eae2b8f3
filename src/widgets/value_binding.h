#pragma once

#include <functional>

// A value owned by someone else that a view shows and edits: `get` reads the current value,
// `set` hands an edited copy back to the owner, which decides where it goes.
template <typename T>
struct ValueBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};
