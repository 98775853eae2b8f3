#pragma once

#include "model/kelv_error.h"
#include "platform/text_recognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <exception>
#include <functional>

// A reader that keeps every picture until the test answers it, so a test can act while a
// reading is under way. Answers go out in the order the pictures came.
class HeldTextRecognizer : public TextRecognizer {
public:
    QList<QImage> images; // every picture given, in order
    int atOnce = 1;       // what it says it reads at once

    int readingsAtOnce() const override { return atOnce; }

    void recognize(QImage image, Done done) override
    {
        images.append(image);
        waitingImages_.append(std::move(image));
        waiting_.append(std::move(done));
    }

    int waiting() const { return int(waiting_.size()); }

    // Runs the event loop until `count` readings wait; false when they never came.
    bool waitFor(int count = 1, int limitMs = 5000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (waiting() < count && clock.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return waiting() >= count;
    }

    void answer(const QString& text) { answerAt(0, text); }

    // Answers the waiting picture `which` picks, wherever it is among those waiting: pictures
    // read side by side arrive in the order their decoding ends, not the order they were asked.
    bool answerPicture(const std::function<bool(const QImage&)>& which, const QString& text)
    {
        for (qsizetype i = 0; i < waitingImages_.size(); ++i) {
            if (which(waitingImages_[i])) {
                answerAt(i, text);
                return true;
            }
        }
        return false;
    }

    void fail()
    {
        waitingImages_.removeFirst();
        waiting_.takeFirst()({}, std::make_exception_ptr(KelvError(QStringLiteral("The picture could not be read."))));
    }

private:
    void answerAt(qsizetype i, const QString& text)
    {
        QList<RecognizedLine> lines;
        if (!text.isEmpty())
            lines.append(RecognizedLine{QRect(0, 0, 10, 10), text, 1});
        waitingImages_.removeAt(i);
        waiting_.takeAt(i)(lines, nullptr);
    }

    QList<QImage> waitingImages_;
    QList<Done> waiting_;
};
