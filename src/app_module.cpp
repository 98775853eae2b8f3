// The entry of the app module, which the executable loads once it is to become the running
// Kelvoran. Everything else in the module stays private to it.
#include "app/kelvoran_app.h"

extern "C" __attribute__((visibility("default"))) int kelvoranRun(int argc, char** argv)
{
    return runKelvoran(argc, argv);
}
