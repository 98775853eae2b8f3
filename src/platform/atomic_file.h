#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Every file Kelvoran saves goes through here: the bytes are written to a new file beside
// the target, flushed to the disk and checked for size, and only then put in its place. A
// full disk or any other failure throws KelvError with a sentence for the user, removes the
// new file and leaves the old one as it was.
namespace AtomicFile {

void write(const QString& path, const QByteArray& bytes);

// The same for a file made of `pieces`, produced one at a time so a large file never has
// to be held whole. A piece that throws leaves the old file as it was.
void write(const QString& path, qsizetype pieceCount, const std::function<QByteArray(qsizetype)>& piece);

} // namespace AtomicFile
