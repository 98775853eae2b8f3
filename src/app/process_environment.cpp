#include "app/process_environment.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

void ensureProcessEnvironment(char** argv)
{
    const char* limit = std::getenv("OMP_THREAD_LIMIT");
    if (limit && std::strcmp(limit, "1") == 0)
        return;
    // A marker stops a second attempt if the limit does not survive the exec.
    if (std::getenv("KELVORAN_REEXEC"))
        return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    setenv("KELVORAN_REEXEC", "1", 1);
    // By its real path: the process is named after the file it runs, and "exe" would hide
    // Kelvoran from ps, top and killall.
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        execv(path, argv);
    }
    execv("/proc/self/exe", argv);
    // execv returned: carry on with the limit set for whatever loads later.
}
