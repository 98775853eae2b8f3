#include "platform/x11/linux_media_access.h"

#include "platform/v4l2_node.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>

namespace {

bool canOpen(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

AuthorizationStatus accessOf(const QStringList& nodes)
{
    if (nodes.isEmpty())
        return AuthorizationStatus::authorized; // nothing there refuses; the device is just missing
    return std::any_of(nodes.begin(), nodes.end(), canOpen) ? AuthorizationStatus::authorized
                                                            : AuthorizationStatus::denied;
}

} // namespace

LinuxMediaAccess::LinuxMediaAccess(QString deviceRoot, QProcessEnvironment environment)
    : deviceRoot_(std::move(deviceRoot)), environment_(std::move(environment))
{
}

QStringList LinuxMediaAccess::cameraNodes() const
{
    QDir dir(deviceRoot_);
    QStringList nodes;
    for (const QString& name : dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name))
        nodes.append(dir.filePath(name));
    return nodes;
}

QStringList LinuxMediaAccess::captureNodes() const
{
    QDir dir(deviceRoot_ + QStringLiteral("/snd"));
    QStringList nodes;
    for (const QString& name : dir.entryList({QStringLiteral("pcmC*D*c")}, QDir::System | QDir::Files, QDir::Name))
        nodes.append(dir.filePath(name));
    return nodes;
}

bool LinuxMediaAccess::soundServerRuns() const
{
    if (!environment_.value(QStringLiteral("PULSE_SERVER")).isEmpty())
        return true;
    const QString runtime = environment_.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
}

QList<CaptureDevice> LinuxMediaAccess::devices(MediaType type)
{
    QList<CaptureDevice> result;
    if (type == MediaType::video) {
        for (const QString& node : cameraNodes()) {
            if (auto name = v4l2CaptureCardName(node))
                result.append({node, *name});
        }
        return result;
    }
    if (soundServerRuns())
        result.append({QStringLiteral("default"), QStringLiteral("Default microphone")});
    for (const QString& node : captureNodes()) {
        // pcmC<card>D<device>c is ALSA's "hw:<card>,<device>".
        const QString name = QFileInfo(node).fileName();
        const qsizetype d = name.indexOf(QLatin1Char('D'));
        const QString card = name.mid(4, d - 4);
        const QString device = name.mid(d + 1, name.size() - d - 2);
        result.append(
            {QStringLiteral("hw:%1,%2").arg(card, device), QStringLiteral("Card %1, device %2").arg(card, device)});
    }
    return result;
}

AuthorizationStatus LinuxMediaAccess::authorizationStatus(MediaType type)
{
    if (type == MediaType::video)
        return accessOf(cameraNodes());
    if (soundServerRuns())
        return AuthorizationStatus::authorized;
    return accessOf(captureNodes());
}

bool LinuxMediaAccess::requestAccess(MediaType type)
{
    return authorizationStatus(type) == AuthorizationStatus::authorized;
}
