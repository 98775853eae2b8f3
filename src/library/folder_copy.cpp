#include "library/folder_copy.h"

#include "library/regular_file.h"
#include "model/kelv_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

namespace FolderCopy {

namespace {

constexpr qint64 chunkSize = 1 << 20;

const QString symlinkMessage =
    QStringLiteral("A project contains a symbolic link. Copy was stopped to preserve your files.");
const QString unverifiableMessage =
    QStringLiteral("Could not verify the library copy. The original library is unchanged.");

constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

KelvError readError(const QString& path, const QString& reason)
{
    return KelvError(QStringLiteral("The file “%1” could not be read (%2).").arg(path, reason));
}

} // namespace

QStringList regularFiles(const QString& folder)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty() || !QFileInfo(base).isDir() || !QFileInfo(base).isReadable())
        throw KelvError(unverifiableMessage);

    QStringList paths;
    QDirIterator it(base, everyEntry, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (info.isSymLink())
            throw KelvError(symlinkMessage);
        // The walk skips folders it cannot open; a copy made from such a tree would
        // silently lack their files.
        if (info.isDir() && !(info.isReadable() && info.isExecutable()))
            throw KelvError(unverifiableMessage);
        if (info.isFile())
            paths.append(info.filePath().mid(base.size() + 1));
    }
    paths.sort();
    return paths;
}

// Opens only regular files: a pipe or device under a capture's name would block the read.
std::unique_ptr<QFile> openRegular(const QString& path)
{
    std::unique_ptr<QFile> file = RegularFile::open(path, RegularFile::RefuseLinks);
    if (!file)
        throw readError(path, QStringLiteral("not a regular file that can be opened"));
    return file;
}

QByteArray fileDigest(const QString& path)
{
    const std::unique_ptr<QFile> file = openRegular(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file->read(chunk.data(), chunkSize);
        if (read < 0)
            throw readError(path, file->errorString());
        if (read == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), read));
    }
    return hash.result();
}

void verifyCopy(const QString& source, const QString& copy)
{
    const QStringList sourceFiles = regularFiles(source);
    const QStringList copyFiles = regularFiles(copy);
    if (sourceFiles != copyFiles)
        throw KelvError(
            QStringLiteral("A project already exists with different files. The original library is unchanged."));
    const QDir sourceDir(QFileInfo(source).canonicalFilePath());
    const QDir copyDir(QFileInfo(copy).canonicalFilePath());
    for (const QString& relative : sourceFiles) {
        if (fileDigest(sourceDir.filePath(relative)) != fileDigest(copyDir.filePath(relative)))
            throw KelvError(QStringLiteral("A project copy could not be verified. The original library is unchanged."));
    }
}

void copyFolder(const QString& source, const QString& destination)
{
    const QFileInfo sourceInfo(source);
    if (sourceInfo.isSymLink())
        throw KelvError(symlinkMessage);
    if (!sourceInfo.isDir())
        throw KelvError(unverifiableMessage);
    if (!QDir().mkdir(destination))
        throw KelvError(QStringLiteral("The folder “%1” could not be created.").arg(destination));

    const QDir from(source);
    const QDir to(destination);
    for (const QFileInfo& entry : from.entryInfoList(everyEntry, QDir::Name)) {
        const QString target = to.filePath(entry.fileName());
        if (entry.isSymLink())
            throw KelvError(symlinkMessage);
        if (entry.isDir()) {
            copyFolder(entry.filePath(), target);
        } else if (entry.isFile()) {
            QFile file(entry.filePath());
            if (!file.copy(target))
                throw KelvError(
                    QStringLiteral("The file “%1” could not be copied (%2).").arg(entry.filePath(), file.errorString()));
        }
        // Sockets, pipes and devices are no part of a capture and reading them could block.
    }
}

bool sameContents(const QString& a, const QString& b)
{
    const std::unique_ptr<QFile> first = openRegular(a);
    const std::unique_ptr<QFile> second = openRegular(b);
    if (first->size() != second->size())
        return false;
    QByteArray x(chunkSize, Qt::Uninitialized);
    QByteArray y(chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = first->read(x.data(), chunkSize);
        const qint64 m = second->read(y.data(), chunkSize);
        if (n < 0)
            throw readError(a, first->errorString());
        if (m < 0)
            throw readError(b, second->errorString());
        if (n != m || std::memcmp(x.constData(), y.constData(), size_t(n)) != 0)
            return false;
        if (n == 0)
            return true;
    }
}

void removeTemporary(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace FolderCopy
