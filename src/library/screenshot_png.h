#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

// A screenshot as the PNG bytes the library stores, made once, with the size of the image
// they hold. Making one is slow for a whole screen, and safe on any thread.
struct ScreenshotPng {
    QByteArray bytes;
    QSize size;

    // zlib's level for screenshots: files within a few percent of the default level's size,
    // in a fraction of its time (see bench/screenshot_png_bench.cpp).
    static constexpr int compressionLevel = 3;

    // Encodes `image` (8-bit RGB when every pixel is opaque, else RGBA) and checks that the
    // bytes decode. Throws KelvError when either fails, or when `stopped`, asked as an opaque
    // picture is compressed, answers true.
    static ScreenshotPng encode(const QImage& image, int level = compressionLevel,
                                const std::function<bool()>& stopped = {});
    // Bytes made elsewhere, checked the same way.
    static ScreenshotPng checked(QByteArray bytes);
};

// Whether every pixel of `image` is fully opaque.
bool isOpaque(const QImage& image);
