#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// A text made ready for case-insensitive substring search: case-folded, as UTF-8, with a
// filter of the byte pairs it holds. A text can contain a search text only if it holds every
// pair of it, so most texts are turned away after a few instructions and only the rest are
// scanned.
class FoldedText {
public:
    FoldedText() = default;
    explicit FoldedText(const QString& text);

    // Whether `needle` occurs in this text; an empty needle occurs everywhere.
    bool contains(const FoldedText& needle) const;

private:
    QByteArray bytes_;
    std::array<std::uint64_t, 16> pairs_{};
};
