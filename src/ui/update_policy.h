#pragma once

// Whether update work may run now: never during a recording, a busy capture, an export, a
// countdown or a scrolling screenshot. The quit check uses the same test.
namespace UpdatePolicy {

constexpr bool canProceed(bool recording, bool busy, bool exporting, int countdown, int scrollCount)
{
    return !recording && !busy && !exporting && countdown == 0 && scrollCount == 0;
}

} // namespace UpdatePolicy
