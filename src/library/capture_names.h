#pragma once

#include <QString>

#include <optional>

class QDateTime;

// How captures are named on disk. Pure text rules, so they can be checked without files.
namespace CaptureNames {

inline constexpr QLatin1StringView packageExtension{"kelvoranrecording"};

// "Screenshot 2026-03-01 at 14.05.09" in the local time zone, whatever the user's locale.
QString screenshotName(const QDateTime& date);

// The base of a new screenshot file: the given name, or the dated default, with "/" as "-".
QString screenshotBaseName(const std::optional<QString>& givenName, const QDateTime& now);

// The folder name of a recording package, ending in ".kelvoranrecording".
QString packageName(const QString& projectName, const QDateTime& projectDate);

// A name taken from a file may only be joined to a folder when it names an entry of that
// folder itself: not empty, not "." or "..", no "/" and no NUL.
bool isPlainFileName(const QString& name);

} // namespace CaptureNames
