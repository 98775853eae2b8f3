#pragma once

#include <memory>

class AppModel;
class MediaReaders;
class VideoExports;

// The video editor's exports as the program runs them: the composer and the FFmpeg writers,
// reporting to the model and renaming captures in its library. Kept by the application, so
// an export outlives the editor that started it.
class AppVideoExports {
public:
    AppVideoExports(AppModel& model, MediaReaders& readers);
    ~AppVideoExports();

    VideoExports& exports() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
