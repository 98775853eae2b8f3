#pragma once

#include <QString>

// A level as the meter reads it out: 24 segments lit from the left, a decibel figure and
// the same for screen readers. `level` runs from 0 (-60 dB or quieter) to 1 (0 dB).
struct InputLevelMeter {
    double level = 0;
    QString title; // the source's name, such as "Input" or "Computer audio"

    static constexpr int segmentCount = 24;
    enum class Tone { green, yellow, red };

    // "Silent" at 0 or less, else the whole decibels and " dB".
    QString valueText() const;
    QString accessibilityLabel() const;
    // "Silent", or the whole decibels and " decibels".
    QString accessibilityValue() const;
    bool isLit(int segment) const;
    static Tone tone(int segment);

private:
    bool silent() const { return !(level > 0); }
    long long decibels() const;
};
