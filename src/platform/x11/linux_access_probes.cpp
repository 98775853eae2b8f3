#include "platform/x11/linux_access_probes.h"

#include "model/kelv_error.h"

#include <QDir>
#include <QFile>
#include <QImage>

// Xlib last: its macros clash with Qt's headers.
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_shm_frames.h"

#include <X11/extensions/XShm.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A PulseAudio address ("unix:/path", or a bare path) as a local socket path; empty when it
// names another kind of server.
QString socketPath(const QString& server)
{
    const QString first = server.section(QLatin1Char(' '), 0, 0);
    if (first.startsWith(QLatin1String("unix:")))
        return first.mid(5);
    return first.startsWith(QLatin1Char('/')) ? first : QString();
}

bool accepts(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

} // namespace

LinuxAccessProbes::LinuxAccessProbes(QString displayName, QString deviceRoot, QProcessEnvironment environment)
    : displayName_(std::move(displayName)), deviceRoot_(std::move(deviceRoot)), environment_(std::move(environment))
{
}

void LinuxAccessProbes::screen()
{
    const QByteArray name = displayName_.toLocal8Bit();
    Display* display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!display)
        throw KelvError(QStringLiteral("The X display could not be reached."));
    X11Errors::watch(display);
    bool answered = false;
    if (XShmQueryExtension(display)) {
        ShmFramePool pool(display);
        const int screen = DefaultScreen(display);
        answered = !pool.grab(RootWindow(display, screen), QRect(0, 0, 1, 1), DefaultVisual(display, screen),
                              DefaultDepth(display, screen))
                        .isNull();
    }
    X11Errors::forget(display);
    XCloseDisplay(display);
    if (!answered)
        throw KelvError(QStringLiteral("The X display did not answer a test grab."));
}

AuthorizationStatus LinuxAccessProbes::openNodes(const QString& folder, const QString& pattern) const
{
    const QDir dir(folder);
    const QStringList nodes = dir.entryList({pattern}, QDir::System | QDir::Files, QDir::Name);
    if (nodes.isEmpty())
        return AuthorizationStatus::authorized; // nothing refuses; no device is there
    bool refused = false;
    for (const QString& node : nodes) {
        const int fd = ::open(QFile::encodeName(dir.filePath(node)).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return AuthorizationStatus::authorized;
        }
        refused = refused || errno == EACCES || errno == EPERM;
    }
    // A node that is busy or gone says nothing about access.
    return refused ? AuthorizationStatus::denied : AuthorizationStatus::authorized;
}

AuthorizationStatus LinuxAccessProbes::camera()
{
    return openNodes(deviceRoot_, QStringLiteral("video*"));
}

bool LinuxAccessProbes::cameraPresent()
{
    return !QDir(deviceRoot_).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files).isEmpty();
}

AuthorizationStatus LinuxAccessProbes::microphone()
{
    const QString server = environment_.value(QStringLiteral("PULSE_SERVER"));
    const QString runtime = environment_.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString path = !server.isEmpty()   ? socketPath(server)
                         : runtime.isEmpty() ? QString()
                                             : runtime + QStringLiteral("/pulse/native");
    if (!server.isEmpty() && path.isEmpty())
        return AuthorizationStatus::authorized; // a server over the network: nothing here refuses
    if (!path.isEmpty() && accepts(path))
        return AuthorizationStatus::authorized;
    if (!server.isEmpty() || (!runtime.isEmpty() && QFile::exists(runtime + QStringLiteral("/pulse/native"))))
        return AuthorizationStatus::denied; // a server is named but does not answer
    const QString snd = deviceRoot_ + QStringLiteral("/snd");
    if (QDir(snd).entryList({QStringLiteral("pcmC*D*c")}, QDir::System | QDir::Files).isEmpty())
        return AuthorizationStatus::denied; // no server and nothing to record from
    return openNodes(snd, QStringLiteral("pcmC*D*c"));
}
