#include "platform/atomic_file.h"

#include "model/kelv_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

KelvError failure(const QString& path, qint64 needed, const QString& reason)
{
    const QFileInfo info(path);
    const QStorageInfo storage(info.absolutePath());
    if (storage.isValid() && storage.bytesAvailable() < needed + 4096)
        return KelvError(
            QStringLiteral("There is not enough space on the disk to save “%1”. Free some space and try again.")
                .arg(info.fileName()));
    return KelvError(QStringLiteral("“%1” could not be saved (%2).").arg(path, reason));
}

// `expected`: the size known before writing, for telling a full disk from other failures.
void writePieces(const QString& path, qint64 expected, qsizetype pieceCount,
                 const std::function<QByteArray(qsizetype)>& piece)
{
    // QSaveFile alone meets a full disk only while committing, and may then still report
    // success; unbuffered, every write is checked as it happens, and the bytes are on the
    // disk and whole before the new file takes the old one's place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(path, expected, file.errorString());
    qint64 total = 0;
    bool ok = true;
    try {
        for (qsizetype i = 0; ok && i < pieceCount; ++i) {
            const QByteArray bytes = piece(i);
            ok = file.write(bytes) == bytes.size();
            total += bytes.size();
        }
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    struct stat written {};
    if (!ok || ::fsync(file.handle()) != 0 || ::fstat(file.handle(), &written) != 0 || written.st_size != total) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string(errno);
        file.cancelWriting();
        throw failure(path, total, reason);
    }
    if (!file.commit())
        throw failure(path, total, file.errorString());
    // The new name reaches the disk with its folder.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

void write(const QString& path, const QByteArray& bytes)
{
    writePieces(path, bytes.size(), 1, [&](qsizetype) { return bytes; });
}

void write(const QString& path, qsizetype pieceCount, const std::function<QByteArray(qsizetype)>& piece)
{
    writePieces(path, 0, pieceCount, piece);
}

} // namespace AtomicFile
