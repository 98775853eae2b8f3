#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Handing a command line's request to a Kelvoran already running, before this process has
// built anything of its own.
namespace InstanceHandOver {

// Whether there is a display to show windows on.
bool hasDisplay();
// The command line as QCoreApplication would give it, before there is one.
QStringList commandLine(int argc, char** argv);
// A line for the user on standard error.
void printLine(const QString& text);
// Hands `request` to the instance listening at `socketPath`. Returns the exit code when
// this process is done, or nothing when no instance answers and this process should
// become it.
std::optional<int> handOver(const QString& socketPath, const QString& request);
// The same for the command line of a process just started, at the usual socket. Without a
// display nothing is handed over: the app itself says what is missing.
std::optional<int> handOverCommandLine(int argc, char** argv);

} // namespace InstanceHandOver
