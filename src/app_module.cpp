// The entry of the app module, which the executable loads once it is to become the running
// Kelvoran. Everything else in the module stays private to it.
#include "app/kelvoran_app.h"

#include <chrono>

// `launched`: the executable's start, as steady_clock ticks.
extern "C" __attribute__((visibility("default"))) int kelvoranRun(int argc, char** argv, long long launched)
{
    return runKelvoran(argc, argv,
                       std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(launched)));
}
