#pragma once

#include <chrono>

// Seconds on the host clock: the monotonic clock every recorded sample, pause and click is
// measured on. It never jumps with the wall clock.
inline double hostTime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
