#include "app/instance_hand_over.h"

#include "app/instance_channel.h"
#include "app/launch_request.h"

#include <cstdio>
#include <cstdlib>

namespace InstanceHandOver {

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (display && *display) || (platform && *platform);
}

QStringList commandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void printLine(const QString& text)
{
    std::fputs(qPrintable(text + u'\n'), stderr);
}

std::optional<int> handOver(const QString& socketPath, const QString& request)
{
    const std::optional<QString> refusal = InstanceChannel::refusal(request);
    switch (InstanceChannel::forward(socketPath, request)) {
    case InstanceChannel::Forwarded::delivered:
        return 0;
    case InstanceChannel::Forwarded::refused:
        printLine(refusal.value_or(QStringLiteral("Kelvoran refused \"%1\".").arg(request)));
        return 2;
    case InstanceChannel::Forwarded::queued:
        // The instance refuses what this process would refuse, and performs the rest.
        if (refusal) {
            printLine(*refusal);
            return 2;
        }
        printLine(QStringLiteral("Kelvoran is busy. Your request is queued and runs when Kelvoran is free."));
        return 0;
    case InstanceChannel::Forwarded::busy:
        printLine(QStringLiteral("Kelvoran is busy and did not take your request. Try again in a moment."));
        return 1;
    case InstanceChannel::Forwarded::noInstance:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> handOverCommandLine(int argc, char** argv)
{
    if (!hasDisplay())
        return std::nullopt;
    return handOver(InstanceChannel::defaultSocketPath(), launchRequest(commandLine(argc, argv)));
}

} // namespace InstanceHandOver
