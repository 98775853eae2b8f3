// The program a user starts. Most starts after the first only hand a request to the running
// Kelvoran, so this executable loads nothing but what that takes; the app, with the many
// libraries it links, is a module loaded once this process is to become the instance (and
// FFmpeg's, a module of their own that the app loads on a thread later).
#include "app/instance_hand_over.h"
#include "app/module_path.h"
#include "app/process_environment.h"

#include <QFile>

#include <chrono>
#include <dlfcn.h>

namespace {

// Carries the start across the program's start again with its thread limit, so that the
// wait of a screenshot asked for at the start counts from when the user asked.
const char launchedVariable[] = "KELVORAN_LAUNCHED";

// The first process's start when this one is its second start, else `now`.
long long firstStart(long long now)
{
    bool ok = false;
    const long long first = qEnvironmentVariable(launchedVariable).toLongLong(&ok);
    qunsetenv(launchedVariable);
    const long long oneSecond = std::chrono::steady_clock::duration(std::chrono::seconds(1)).count();
    return ok && first <= now && now - first < oneSecond ? first : now;
}

} // namespace

int main(int argc, char** argv)
{
    // A screenshot asked for at the start counts its wait for the screen from here.
    const long long launched = firstStart(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const std::optional<int> exitCode = InstanceHandOver::handOverCommandLine(argc, argv))
        return *exitCode;
    // Started again, if need be, before the app's libraries load rather than after.
    qputenv(launchedVariable, QByteArray::number(launched));
    ensureProcessEnvironment(argv);
    qunsetenv(launchedVariable);
    const QString module = modulePath(QStringLiteral("kelvoran-app.so"));
    void* app = dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_LOCAL);
    using Run = int (*)(int, char**, long long);
    const auto run = app ? reinterpret_cast<Run>(dlsym(app, "kelvoranRun")) : nullptr;
    if (!run) {
        InstanceHandOver::printLine(
            QStringLiteral("Kelvoran could not load its program file “%1” (%2).").arg(module, QString::fromLocal8Bit(dlerror())));
        return 1;
    }
    return run(argc, argv, launched);
}
