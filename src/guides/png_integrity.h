#pragma once

#include <QByteArray>

#include <functional>

// Whether PNG bytes decode, answered without building the picture: the chunks, their
// checksums and the whole compressed image data are read and checked against the header,
// several times faster than decoding. What it does not vouch for either way is left to a
// full decode.
namespace PngIntegrity {

enum class Verdict {
    valid,   // a full decode succeeds
    invalid, // refused: the decoder would refuse it, or it inflates far past its rows
    unsure,  // decode it to know
    stopped, // `stop` answered true before the check ended
};

// Inflated data past the picture's rows that is still taken. The decoder reads any amount
// of it, so past this the picture is refused as a decompression bomb.
inline constexpr qint64 surplusBound = 4096;

bool isPng(const QByteArray& bytes);
// `stop`, when given, is asked between windows of the inflated data.
Verdict check(const QByteArray& bytes, const std::function<bool()>& stop = {});

} // namespace PngIntegrity
