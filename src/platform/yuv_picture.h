#pragma once

#include <QSize>

#include <cstdint>
#include <memory>

// A decoded video picture as the file stores it: 8-bit 4:2:0, one plane of luma and two of
// chroma at half the width and height (rounded up). Handed to an encoder as it is, it skips
// the trip through RGB and back, which rounds every pixel twice. The planes live as long as
// `owner`; copies share them.
struct YuvPicture {
    // The colour matrix the chroma was made with.
    enum class Matrix { bt601, bt709, bt2020 };

    QSize size;
    const std::uint8_t* planes[3] = {};
    int strides[3] = {};
    Matrix matrix = Matrix::bt601;
    bool fullRange = false; // 0 to 255 rather than 16 to 235
    std::shared_ptr<const void> owner;

    bool isNull() const { return !owner || size.isEmpty(); }
};
