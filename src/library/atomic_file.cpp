#include "library/atomic_file.h"

#include "model/kelv_error.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace AtomicFile {

namespace {

KelvError failure(const QString& path, int error)
{
    const QString name = QFileInfo(path).fileName();
    if (error == ENOSPC || error == EDQUOT)
        return KelvError(QStringLiteral("There is not enough space on the disk to save “%1”. Free some space and try again.")
                             .arg(name));
    return KelvError(QStringLiteral("“%1” could not be saved (%2).").arg(path, qt_error_string(error)));
}

// Closes and removes the new file unless it was renamed into place.
struct Temporary {
    QByteArray path;
    int fd = -1;
    bool renamed = false;

    ~Temporary()
    {
        if (fd >= 0)
            ::close(fd);
        if (!renamed)
            ::unlink(path.constData());
    }
};

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

void write(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QFileInfo info(path);
    Temporary temporary;
    temporary.path = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".")
                                       + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".saving"));
    temporary.fd = ::open(temporary.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (temporary.fd < 0)
        throw failure(path, errno);
    // A file saved again keeps who may read it.
    struct stat old {};
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(temporary.fd, old.st_mode & 07777);

    struct stat written {};
    if (!writeAll(temporary.fd, bytes) || ::fsync(temporary.fd) != 0)
        throw failure(path, errno);
    if (::fstat(temporary.fd, &written) != 0)
        throw failure(path, errno);
    if (written.st_size != bytes.size())
        throw failure(path, ENOSPC);
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0)
        throw failure(path, errno);
    if (::rename(temporary.path.constData(), target.constData()) != 0)
        throw failure(path, errno);
    temporary.renamed = true;
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace AtomicFile
