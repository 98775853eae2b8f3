#pragma once

#include <QString>

// FFmpeg reports failures as negative codes; these turn one into words for a sentence.
namespace FfmpegErrors {

// The library's description of `code`, such as "No space left on device".
QString describe(int code);

} // namespace FfmpegErrors
