#include "model/timestamp.h"

#include <algorithm>
#include <cmath>

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referenceMSecs = 978307200000;
// About 270,000 years either way: inside QDateTime's range and exact in a double.
constexpr double maxClockMSecs = 8.64e15;

} // namespace

Timestamp Timestamp::now()
{
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

Timestamp Timestamp::fromDateTime(const QDateTime& dateTime)
{
    return Timestamp(double(dateTime.toMSecsSinceEpoch() - referenceMSecs) / 1000.0);
}

QDateTime Timestamp::toDateTime() const
{
    const double msecs = std::isnan(seconds_) ? 0.0 : std::clamp(seconds_ * 1000.0, -maxClockMSecs, maxClockMSecs);
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs) + referenceMSecs, Qt::UTC);
}
