#pragma once

#include <cstddef>

class DeviceCapture;
class GifFiles;
class MediaProbe;
class MediaReaders;
class MovieFiles;
class TrackFiles;
class TrackSalvager;
class VideoFrames;

// What the media module hands the program: one factory per FFmpeg-backed service, each
// making a new object that the caller owns and deletes through its interface.
struct MediaFactories {
    // sizeof(MediaFactories) in the module's build: a module of another build is refused.
    std::size_t size = sizeof(MediaFactories);
    TrackSalvager* (*salvager)() = nullptr;
    DeviceCapture* (*devices)() = nullptr;
    TrackFiles* (*trackFiles)() = nullptr;
    VideoFrames* (*videoFrames)() = nullptr;
    MediaReaders* (*readers)() = nullptr;
    MediaProbe* (*probe)() = nullptr;
    MovieFiles* (*movies)() = nullptr;
    GifFiles* (*gifs)() = nullptr;
    // Stops every read of media files from then on, for a program that is quitting.
    void (*abandonReading)() = nullptr;
};

// The module's one exported function: `const MediaFactories* kelvoranMediaFactories()`.
inline constexpr char mediaFactoriesSymbol[] = "kelvoranMediaFactories";
