#pragma once

#include "platform/text_recognizer.h"

#include <memory>

// Text recognition with Tesseract's LSTM engine and its English data. A small pool of worker
// threads reads pictures; each worker makes its own engine the first time it needs one and
// keeps it until the workers end together after a quiet spell; no engine is ever used by
// another thread. Tall pictures go to the engines in bands of bounded size, read in
// parallel, so memory does not grow with the picture's height; the bands meet between lines
// of text where they can, so no line is read twice. Several pictures may be read
// at once; their bands share the workers.
class TesseractRecognizer : public TextRecognizer {
public:
    struct Options {
        int workers = 0; // 0: up to four, fewer on a small machine
        // Small interface text reads better larger: at twice the size the engines find more
        // of its words. Only bands whose text lines are mostly lower than `smallLine` pixels
        // (as the layout finds them at the picture's own size) are read so; the rest are read
        // as they are, at a quarter of the pixels.
        double upscale = 1.5;
        int smallLine = 14;
        int bandRows = 360; // rows of the picture per band, about
        // Bands meet in rows no text crosses, found within half this many rows of where they
        // would meet evenly; where there are none they share this many rows. Either way lines
        // up to half as tall are read whole, and once.
        int overlap = 96;
        // How long the workers wait for more to read before they end with their engines
        // (counted on the thread the recognizer was made on, by its event loop).
        int idleMs = 30000;
    };

    TesseractRecognizer();
    explicit TesseractRecognizer(Options options);
    // Waits for the readings already started, then releases the engines.
    ~TesseractRecognizer() override;

    void recognize(QImage image, Done done) override;
    int readingsAtOnce() const override;
    // Engines loaded now, in every recognizer of the process.
    static int enginesLoaded();

private:
    struct Workers;
    Options options_;
    std::unique_ptr<Workers> workers_;
};
