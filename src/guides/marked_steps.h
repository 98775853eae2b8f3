#pragma once

#include <QByteArray>
#include <QImage>

#include <deque>
#include <future>
#include <optional>

struct StepGuide;

// The steps of a guide drawn with their pointers for an export, made on the pieces pool a
// few steps ahead of the one taken: the caller uses them in order while the next ones are
// decoded, drawn and encoded on the other cores. What the steps being made and the one taken
// cost together stays within a budget, whatever the number of cores: small steps are made
// side by side, a large one alone. The guide must outlive this.
class MarkedSteps {
public:
    enum class Form { image, png };

    // What the steps made ahead may cost together, in bytes of pictures; a step costing more
    // is made once nothing else is held.
    static constexpr qint64 budget = qint64(512) << 20;

    MarkedSteps(const StepGuide& guide, Form form);
    // Waits for the steps still being made.
    ~MarkedSteps();
    MarkedSteps(const MarkedSteps&) = delete;
    MarkedSteps& operator=(const MarkedSteps&) = delete;

    // The next step, in order from the first: its picture with the pointer drawn (Form::image)
    // or that picture's PNG bytes (Form::png). Nothing when it cannot be drawn or encoded.
    // Asking for it tells that the one taken before is no longer held. Throws KelvError once
    // the application quits.
    std::optional<QImage> nextImage();
    std::optional<QByteArray> nextPng();

private:
    struct Made {
        std::optional<QImage> image;
        std::optional<QByteArray> png;
    };
    struct Pending {
        std::future<Made> made;
        qint64 cost;
    };
    Made next();
    void startAhead();

    const StepGuide& guide_;
    Form form_;
    qsizetype started_ = 0;
    std::deque<Pending> pending_;
    qint64 held_ = 0; // the cost of the steps pending and of the one taken
    qint64 taken_ = 0;
};

// The bytes a step's picture may take while it is drawn for an export, from its header: the
// decoded picture, and as much again for what its encoding or its drawing into a PDF holds. A
// picture whose header does not tell the size it decodes at counts as the whole budget.
qint64 markedStepCost(const QByteArray& picture);

// The PNG bytes of a marked step picture as the exports write them: opaque pictures as 8-bit
// RGB, compressed on every core, and checked to read back whole. Nothing when encoding fails.
std::optional<QByteArray> stepPng(const QImage& marked);
