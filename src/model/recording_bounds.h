#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

struct CaptureProject;

// The sizes and lengths a recording can have. A project or a track outside them is refused
// where it is read, before any picture is allocated or scaled from its numbers.
namespace RecordingBounds {

// Recordings are H.264, whose largest level holds pictures of 139,264 macroblocks
// (35,651,584 pixels; an 8K display has 33,177,600) with no side over 16,880 pixels.
inline constexpr qint64 largestPicture = qint64(139264) * 16 * 16;
inline constexpr double largestSide = 16880;
// The editor's time fields reach a million seconds, over eleven days; a screen recording
// that long would take hundreds of gigabytes.
inline constexpr double longest = 1e6;

// Whether a picture of `size` is within the bounds. An empty size fits: a salvaged
// recording may not know its size yet.
bool fits(QSizeF size);

// Why a recording of `size` cannot be opened, or nothing when it fits.
std::optional<QString> sizeProblem(QSizeF size);

// Why a recording's project cannot be opened: its size or its length is out of range.
std::optional<QString> problem(const CaptureProject& project);

// "The screen track is too large to open (16000 × 16000 pixels)."
QString trackTooLarge(const QString& track, QSizeF size);

} // namespace RecordingBounds
