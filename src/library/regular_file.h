#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Opening files found in folders Kelvoran does not control. A pipe or device under a
// capture's name would block a read forever, so only regular files are ever read.
namespace RegularFile {

enum Links { RefuseLinks, FollowLinks };

// `path` opened for reading when it is a regular file; nothing otherwise (also when it
// cannot be opened). Never blocks on what it finds.
std::unique_ptr<QFile> open(const QString& path, Links links);

} // namespace RegularFile
