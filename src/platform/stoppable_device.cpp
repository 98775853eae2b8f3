#include "platform/stoppable_device.h"

StoppableDevice::StoppableDevice(std::unique_ptr<QIODevice> source, std::function<bool()> stopped)
    : source_(std::move(source)), stopped_(std::move(stopped))
{
    // Unbuffered, so each of the reader's reads asks: read ahead, a stop would wait for the next
    // buffer's worth.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool StoppableDevice::seek(qint64 at)
{
    return QIODevice::seek(at) && source_->seek(at);
}

qint64 StoppableDevice::readData(char* data, qint64 maximum)
{
    if (stopped_ && stopped_())
        return -1;
    return source_->read(data, maximum);
}
