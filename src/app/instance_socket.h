#pragma once

#include <QString>

#include <unistd.h>

// What the two ends of the instance channel share: its answers and the raw connection a
// second process makes without any Qt event loop.
namespace InstanceSocket {

inline constexpr char accepted = 'K';
inline constexpr char refused = 'R';

// Whether `path` is a folder only this user may enter.
bool isPrivateFolder(const QString& path);

// What a connection attempt found at the socket path.
enum class Reach { connected, busy, refused, missing, failed };

class SocketFd {
public:
    SocketFd() = default;
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;
    ~SocketFd() { reset(); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// One attempt that never blocks.
Reach connectOnce(const QString& path, SocketFd& fd);

} // namespace InstanceSocket
