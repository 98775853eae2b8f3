#pragma once

// A small file system of the test's own (tmpfs), to run out of space on purpose. Mounting
// needs root; without it the tests that need a full disk skip themselves.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>

class TinyDisk {
public:
    // Mounted on a folder of its own, or on the existing folder `at`.
    explicit TinyDisk(const char* size = "size=256k", const QString& at = {}) : path_(at.isEmpty() ? dir_.path() : at)
    {
        if (::geteuid() != 0 || !dir_.isValid())
            return;
        mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, size) == 0;
    }
    ~TinyDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return path_; }

    // Takes every free block with one file; removing that file frees them again.
    void fill()
    {
        const QByteArray filler = QFile::encodeName(path_ + QStringLiteral("/filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const QByteArray block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {}
        for (int small = 512; fd >= 0 && small > 0; small /= 2) {
            while (::write(fd, block.constData(), size_t(small)) > 0) {}
        }
        if (fd >= 0)
            ::close(fd);
    }
    void release() { QFile::remove(path_ + QStringLiteral("/filler")); }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};
