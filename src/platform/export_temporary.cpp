#include "platform/export_temporary.h"

#include "model/kelv_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

const QString prefix = QStringLiteral(".kelvoran-export-");

// A file is made and locked, or judged and removed, one at a time in this process: a
// cleaning beside a starting export never sees its file in the moment before it is locked.
std::mutex& turns()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

ExportTemporary::ExportTemporary(const QString& destination, const QString& extension)
{
    const QFileInfo info(destination);
    path_ = info.absoluteDir().filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.')
                                        + extension);
    const std::lock_guard turn(turns());
    lock_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (lock_ < 0) {
        const int error = errno;
        path_.clear();
        throw KelvError(QStringLiteral("“%1” could not be saved (%2).").arg(destination, qt_error_string(error)));
    }
    // Where the file system keeps no locks, the file is never taken for a leftover.
    ::flock(lock_, LOCK_EX | LOCK_NB);
}

ExportTemporary::~ExportTemporary()
{
    if (!path_.isEmpty())
        ::unlink(QFile::encodeName(path_).constData());
    if (lock_ >= 0)
        ::close(lock_);
}

bool ExportTemporary::isTemporaryName(const QString& name)
{
    // The whole name: `$` would also match before a final line feed.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.kelvoran-export-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.(mp4|gif)")));
    return pattern.match(name).hasMatch();
}

ExportTemporary::Cleaning ExportTemporary::removeLeftovers(const QString& folder)
{
    Cleaning cleaning;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return cleaning;
    const int at = ::dirfd(dir);
    const std::lock_guard turn(turns());
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(QFile::decodeName(entry->d_name)))
            continue;
        // Never through a link, never a pipe or device.
        const int file = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat opened {};
        if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(file);
            continue;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            ++cleaning.inUse;
            ::close(file);
            continue;
        }
        // Still the file that was judged, not one put under its name meanwhile.
        struct stat named {};
        if (::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino && ::unlinkat(at, entry->d_name, 0) == 0)
            ++cleaning.removed;
        ::close(file);
    }
    ::closedir(dir);
    return cleaning;
}
