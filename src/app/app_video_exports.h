#pragma once

#include <memory>

class AppModel;
class GifFiles;
class MediaProbe;
class MediaReaders;
class MovieFiles;
class VideoExports;

// The video editor's exports as the program runs them: the composer and the media writers,
// reporting to the model and renaming captures in its library. Kept by the application, so
// an export outlives the editor that started it.
class AppVideoExports {
public:
    // The media services outlive this.
    struct Media {
        MediaProbe& probe;
        MediaReaders& readers;
        MovieFiles& movies;
        GifFiles& gifs;
    };

    AppVideoExports(AppModel& model, Media media);
    ~AppVideoExports();

    VideoExports& exports() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
