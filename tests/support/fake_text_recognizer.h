#pragma once

#include "platform/text_recognizer.h"

#include <QThreadPool>

#include <exception>

// Answers every reading with the same lines (or error), on a pool thread, as a real reader
// would. Counts the pictures it was given.
class FakeTextRecognizer : public TextRecognizer {
public:
    QList<RecognizedLine> lines;
    std::exception_ptr error;
    int readings = 0;
    QSize lastSize;

    ~FakeTextRecognizer() override { QThreadPool::globalInstance()->waitForDone(); }

    void recognize(QImage image, Done done) override
    {
        ++readings;
        lastSize = image.size();
        QThreadPool::globalInstance()->start([lines = lines, error = error, done = std::move(done)] {
            done(error ? QList<RecognizedLine>() : lines, error);
        });
    }
};
