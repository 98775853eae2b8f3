#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Copying capture folders without trusting the copy: every copy is compared file by file
// with SHA-256 before anyone gives it its final name. No walk follows a symbolic link.
namespace FolderCopy {

// The regular files below a folder as sorted paths relative to it. Throws KelvError when
// the folder cannot be walked or holds a symbolic link.
QStringList regularFiles(const QString& folder);

// SHA-256 of a file, read in chunks of 1 MiB. Throws KelvError when it cannot be read.
QByteArray fileDigest(const QString& path);

// Throws KelvError unless `copy` holds the same regular files as `source`, byte for byte.
void verifyCopy(const QString& source, const QString& copy);

// Copies the tree below `source` into the new folder `destination` (which must not exist).
// Refuses symbolic links; regular files and folders are copied, nothing else.
void copyFolder(const QString& source, const QString& destination);

// Compares two files whole. Throws KelvError when either cannot be read.
bool sameContents(const QString& a, const QString& b);

// Removes a temporary file or folder; a failure is ignored, as there is nothing to undo.
void removeTemporary(const QString& path);

} // namespace FolderCopy
