#pragma once

#include <QDateTime>

#include <compare>

// An instant as stored: seconds since 2001-01-01 00:00:00 UTC, kept as the very number that
// was read, so decoding and saving a record never rewrites it. A clock value is made from it
// only where one is shown or used to name something.
class Timestamp {
public:
    constexpr Timestamp() = default;
    constexpr explicit Timestamp(double secondsSinceReference) : seconds_(secondsSinceReference) {}

    static Timestamp now();
    static Timestamp fromDateTime(const QDateTime& dateTime);

    constexpr double secondsSinceReference() const { return seconds_; }
    // UTC, to the millisecond; instants outside the clock's range are held at its ends.
    QDateTime toDateTime() const;

    // Exact: instants a fraction of a millisecond apart differ.
    friend constexpr bool operator==(Timestamp, Timestamp) = default;
    friend constexpr std::partial_ordering operator<=>(Timestamp a, Timestamp b) { return a.seconds_ <=> b.seconds_; }

private:
    double seconds_ = 0;
};
