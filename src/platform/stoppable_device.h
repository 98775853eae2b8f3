#pragma once

#include <QIODevice>

#include <functional>
#include <memory>

// Another device, read through this one, whose reads fail once `stopped` answers true: Qt's
// readers then give up at their next read instead of decoding the rest, so a large picture
// does not hold a thread that was asked to stop.
class StoppableDevice final : public QIODevice {
public:
    // `source` is open for reading; an empty `stopped` never stops.
    StoppableDevice(std::unique_ptr<QIODevice> source, std::function<bool()> stopped);

    bool isSequential() const override { return source_->isSequential(); }
    qint64 size() const override { return source_->size(); }
    bool seek(qint64 at) override;

protected:
    qint64 readData(char* data, qint64 maximum) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> source_;
    std::function<bool()> stopped_;
};
