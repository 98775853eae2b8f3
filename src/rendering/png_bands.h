#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

// A PNG of an opaque image (8-bit RGB, no interlacing), compressed in horizontal bands on
// several threads at once. The bands form one zlib stream, so any PNG reader takes the
// file; each band after the first starts from the previous one's last 32 KB, so the file
// is hardly larger than one compressed in a single run. Rows are filtered the way libpng
// does by default (the filter with the smallest sum of absolute differences).
namespace PngBands {

// `image` must be opaque (Format_RGB32 or any format without alpha); `level` is zlib's, 1-9.
// Empty when zlib fails, or when `stopped` answers true: it is asked every few rows and
// every few megabytes compressed, so a huge picture does not hold up a program that quits.
QByteArray encode(const QImage& image, int level, const std::function<bool()>& stopped = {});

} // namespace PngBands
