#include "platform/file_delivery.h"

#include "model/kelv_error.h"
#include "platform/task.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace FileDelivery {

namespace {

QString noRoomSentence(const QString& destination)
{
    return QStringLiteral("There is not enough space on the disk to save “%1”. Free some space and try again.")
        .arg(QFileInfo(destination).fileName());
}

KelvError failure(const QString& destination, qint64 needed, int error)
{
    const QStorageInfo storage(QFileInfo(destination).absolutePath());
    if (error == ENOSPC || (storage.isValid() && needed > 0 && storage.bytesAvailable() < needed))
        return KelvError(noRoomSentence(destination));
    return KelvError(QStringLiteral("“%1” could not be saved (%2).").arg(destination, qt_error_string(error)));
}

void syncFolder(const QString& path)
{
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Copies all of `from` to `to` from their starts; false with errno set when it fails. The
// data stays in the kernel (a copy of the file system's own where it can, else sendfile),
// and the disk starts writing each piece as soon as it is copied, so the flush at the end
// has little left to wait for.
bool copyAll(int from, int to, qint64 size, const std::stop_token& stop)
{
    constexpr size_t chunk = size_t(8) << 20;
    qint64 done = 0;
    bool sameKind = true;
    while (done < size) {
        if (stop.stop_requested()) {
            errno = ECANCELED;
            return false;
        }
        ssize_t n = -1;
        if (sameKind) {
            n = ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
                && done == 0) {
                sameKind = false;
                continue;
            }
        } else {
            n = ::sendfile(to, from, nullptr, chunk);
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // The file got shorter while being copied.
            errno = EIO;
            return false;
        }
        ::sync_file_range(to, done, n, SYNC_FILE_RANGE_WRITE);
        done += n;
    }
    return true;
}

} // namespace

std::optional<QString> noRoomFor(const QString& destination)
{
    // A write fails with less than a writer's buffer left, far under this.
    constexpr qint64 nextToNone = 1024 * 1024;
    const QStorageInfo storage(QFileInfo(destination).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() < nextToNone)
        return noRoomSentence(destination);
    return std::nullopt;
}

void deliver(const QString& source, const QString& destination, std::stop_token stop)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    if (stop.stop_requested())
        throw TaskCancelled();
    // A file replaced keeps its permissions, as with the copy below.
    struct stat replaced {};
    if (::stat(to.constData(), &replaced) == 0 && S_ISREG(replaced.st_mode))
        ::chmod(from.constData(), replaced.st_mode & 07777);
    if (::rename(from.constData(), to.constData()) == 0) {
        syncFolder(destination);
        return;
    }
    if (errno != EXDEV)
        throw failure(destination, 0, errno);

    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    struct stat sourceInfo {};
    if (in < 0 || ::fstat(in, &sourceInfo) != 0) {
        const int error = errno;
        if (in >= 0)
            ::close(in);
        throw failure(destination, 0, error);
    }
    const qint64 size = sourceInfo.st_size;

    // QSaveFile makes the new file beside the destination, keeps an existing file's
    // permissions, and puts it in place only on commit.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno ? errno : EACCES;
        ::close(in);
        throw failure(destination, size, error);
    }
    struct stat written {};
    const bool copied = copyAll(in, out.handle(), size, stop);
    const int copyError = errno;
    ::close(in);
    if (!copied || ::fsync(out.handle()) != 0 || ::fstat(out.handle(), &written) != 0 || written.st_size != size) {
        const int error = copied ? (errno ? errno : EIO) : copyError;
        out.cancelWriting();
        if (error == ECANCELED)
            throw TaskCancelled();
        throw failure(destination, size, error);
    }
    if (stop.stop_requested()) {
        out.cancelWriting();
        throw TaskCancelled();
    }
    if (!out.commit())
        throw failure(destination, size, errno ? errno : EIO);
    syncFolder(destination);
}

} // namespace FileDelivery
