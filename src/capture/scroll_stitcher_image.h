#pragma once

#include <QImage>

#include <memory>

namespace ScrollStitcher {

// A scrolling screenshot while it grows: the first frame followed by the new rows of every
// later frame, kept as a chain of strips. Adding a strip never copies what came before, and
// a value stays valid when a later stitch builds on it, so a failed stitch changes nothing.
// The strips become one image only when image() is asked for, once the user finishes.
class StitchedImage {
public:
    StitchedImage() = default;
    // Starts from the first frame; its size in pixels is the image's size.
    explicit StitchedImage(const QImage& firstFrame);

    // This image with `rows` (as wide as the first frame) added below it, the first
    // `replacing` of them in place of its bottom rows (at most its height and theirs).
    StitchedImage appended(const QImage& rows, int replacing = 0) const;

    bool isNull() const { return !last_; }
    int width() const { return last_ ? last_->strip.width() : 0; }
    int height() const { return last_ ? last_->bottom : 0; }
    int stripCount() const { return last_ ? last_->index + 1 : 0; }

    // The strips drawn one below the other, the first at the top, each over the rows it
    // replaces.
    QImage image() const;

private:
    struct Strip {
        QImage strip;
        std::shared_ptr<const Strip> above;
        int bottom = 0; // height of the image down to and including this strip
        int index = 0;
        int top = 0; // its first row; above the bottom of the strip before when it replaces rows
    };
    explicit StitchedImage(std::shared_ptr<const Strip> last) : last_(std::move(last)) {}

    std::shared_ptr<const Strip> last_;
};

} // namespace ScrollStitcher
