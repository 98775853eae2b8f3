#pragma once

#include <QByteArray>
#include <QString>

// Every file Kelvoran saves goes through here: the bytes are written to a new file beside
// the target, flushed to the disk and checked for size, and only then put in its place. A
// full disk or any other failure throws KelvError with a sentence for the user, removes the
// new file and leaves the old one as it was.
namespace AtomicFile {

void write(const QString& path, const QByteArray& bytes);

} // namespace AtomicFile
