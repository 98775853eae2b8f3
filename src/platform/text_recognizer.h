#pragma once

// The on-device text reader: it finds the text lines of a picture. Callers reach it through
// readTextLines(), which waits for it without holding the main thread.

#include "platform/awaitables.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

// One text line as the reader saw it. The box is in the picture's own pixels, origin at the
// top-left corner, y growing downward. An empty text means the reader had no candidate.
struct RecognizedLine {
    QRect box;
    QString text;
    float confidence = 0; // 0 to 1

    bool operator==(const RecognizedLine&) const = default;
};

class TextRecognizer {
public:
    using Done = std::function<void(QList<RecognizedLine> lines, std::exception_ptr error)>;

    virtual ~TextRecognizer() = default;

    // Reads every text line of `image`, in reading order, on the reader's own threads, and
    // calls `done` once on one of them: with the lines (none for a picture without text),
    // or with a KelvError when the picture cannot be read. May be called from any thread;
    // it returns at once.
    virtual void recognize(QImage image, Done done) = 0;
    // How many pictures the reader works on at once: a caller with many pictures keeps this
    // many readings going, so no thread of the reader waits for one picture's slowest part.
    virtual int readingsAtOnce() const { return 1; }
};

namespace async_detail {

class ReadTextLines {
public:
    ReadTextLines(TextRecognizer& recognizer, QImage image) : recognizer_(recognizer), image_(std::move(image)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        recognizer_.recognize(std::move(image_), [this, h](QList<RecognizedLine> lines, std::exception_ptr error) {
            if (error)
                outcome_.failure = error;
            else
                outcome_.value.emplace(std::move(lines));
            resumeOnMainThread(h);
        });
    }
    QList<RecognizedLine> await_resume() { return outcome_.take(); }

private:
    TextRecognizer& recognizer_;
    QImage image_;
    Caught<QList<RecognizedLine>> outcome_;
};

} // namespace async_detail

// co_await readTextLines(recognizer, image): the lines of the picture, on the main thread.
// A started reading always runs to its end, also when the awaiting task was cancelled.
inline async_detail::ReadTextLines readTextLines(TextRecognizer& recognizer, QImage image)
{
    return async_detail::ReadTextLines(recognizer, std::move(image));
}
