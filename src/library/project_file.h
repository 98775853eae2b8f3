#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

struct CaptureProject;

// The project files of a capture folder, read and written in the project's JSON form.
namespace ProjectFile {

inline constexpr QLatin1StringView finished{"project.json"};
inline constexpr QLatin1StringView checkpoint{"recording-in-progress.json"};
// Far above any real project (hours of clicks and captions take a few megabytes); a larger
// file is refused unread, so no file can make a scan take minutes.
inline constexpr qint64 maximumSize = 32 * 1024 * 1024;

// Reads a project file. A folder project can only name files inside its own folder: paths
// to outside files are dropped and a file name that is not a plain name makes the project
// unreadable. Throws KelvError; a symbolic link is refused, never followed.
CaptureProject read(const QFileInfo& file);

// Reads a recording's checkpoint. Its track names are kept as they stand, even those that
// name no file of the folder: the salvage reads plain names only, track by track, and the
// recording stays listed whatever its checkpoint says. Paths to outside files, and a
// picture name that is not plain, are dropped. Throws KelvError as read().
CaptureProject readCheckpoint(const QFileInfo& file);

// Reads a project file as it stands, with no check of the names inside. Throws KelvError;
// a symbolic link, anything but a regular file, a file over `maximumSize` and a recording
// whose size or length is out of range (RecordingBounds) are refused.
CaptureProject readAsStored(const QFileInfo& file);

// Writes `project.json` atomically, pretty-printed with sorted keys. Throws KelvError.
void write(const QString& path, const CaptureProject& project);

// True when every media and picture name of the project is a plain file name.
bool namesArePlain(const CaptureProject& project);

} // namespace ProjectFile
