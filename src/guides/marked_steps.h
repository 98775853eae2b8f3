#pragma once

#include <QByteArray>
#include <QImage>

#include <deque>
#include <functional>
#include <future>
#include <optional>

struct StepGuide;

// The steps of a guide drawn with their pointers for an export, made on the pieces pool a
// few steps ahead of the one taken: the caller uses them in order while the next ones are
// decoded, drawn and encoded on the other cores, and no more than a few pictures are held
// at once. The guide must outlive this.
class MarkedSteps {
public:
    enum class Form { image, png };

    MarkedSteps(const StepGuide& guide, Form form);
    // Waits for the steps still being made.
    ~MarkedSteps();
    MarkedSteps(const MarkedSteps&) = delete;
    MarkedSteps& operator=(const MarkedSteps&) = delete;

    // The next step, in order from the first: its picture with the pointer drawn (Form::image)
    // or that picture's PNG bytes (Form::png). Nothing when it cannot be drawn or encoded.
    std::optional<QImage> nextImage();
    std::optional<QByteArray> nextPng();

private:
    struct Made {
        std::optional<QImage> image;
        std::optional<QByteArray> png;
    };
    Made next();
    void startAhead();

    const StepGuide& guide_;
    Form form_;
    qsizetype started_ = 0;
    std::deque<std::future<Made>> pending_;
};

// The PNG bytes of a marked step picture as the exports write them: opaque pictures as 8-bit
// RGB, compressed on every core, and checked to read back whole. Nothing when encoding fails.
std::optional<QByteArray> stepPng(const QImage& marked);
