#pragma once

#include <QByteArray>

// Whether PNG bytes decode, answered without building the picture: the chunks, their
// checksums and the whole compressed image data are read and checked against the header,
// several times faster than decoding. What it does not vouch for is left to a full decode.
namespace PngIntegrity {

enum class Verdict {
    valid,  // a full decode succeeds
    unsure, // decode it to know
};

bool isPng(const QByteArray& bytes);
Verdict check(const QByteArray& bytes);

} // namespace PngIntegrity
