#include "editor/gaussian_blur.h"

#include "editor/large_image.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Premultiplied pixels as four floats: blue, green, red, alpha (the order of ARGB32 words).
struct Pixel {
    float c[4];
};

Pixel unpack(QRgb p)
{
    return {{float(p & 0xFF), float((p >> 8) & 0xFF), float((p >> 16) & 0xFF), float(p >> 24)}};
}

QRgb pack(const Pixel& p)
{
    auto channel = [](float v, float limit) { return uint(std::clamp(v + 0.5f, 0.0f, limit)); };
    const uint a = channel(p.c[3], 255.0f);
    // Negative lobes of the recursive filter may push a colour a hair above its alpha.
    return (a << 24) | (channel(p.c[2], float(a)) << 16) | (channel(p.c[1], float(a)) << 8)
           | channel(p.c[0], float(a));
}

// A working buffer of pixels, uninitialised; throws std::bad_alloc when there is no memory.
class PixelBuffer {
public:
    explicit PixelBuffer(std::size_t count)
        : bytes_(count * sizeof(Pixel)), data_(static_cast<Pixel*>(LargeImage::reserve(bytes_)))
    {
        if (!data_)
            throw std::bad_alloc();
    }
    ~PixelBuffer() { LargeImage::release(data_, bytes_); }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    Pixel* data() { return data_; }
    Pixel& operator[](std::size_t i) { return data_[i]; }

private:
    std::size_t bytes_;
    Pixel* data_;
};

// Small deviations get an exact sampled kernel; from this value on a third-order recursive
// filter (Young and van Vliet) takes over, whose cost does not grow with the radius.
constexpr double recursiveFrom = 4.0;

class Kernel {
public:
    explicit Kernel(double sigma)
    {
        radius_ = std::max(1, int(std::ceil(3.0 * sigma)));
        weights_.resize(2 * radius_ + 1);
        double sum = 0;
        for (int i = -radius_; i <= radius_; ++i)
            sum += weights_[i + radius_] = float(std::exp(-(i * i) / (2.0 * sigma * sigma)));
        for (float& w : weights_)
            w = float(w / sum);
    }
    int radius() const { return radius_; }
    float at(int offset) const { return weights_[offset + radius_]; }

private:
    int radius_ = 1;
    std::vector<float> weights_;
};

// Kept in doubles: for wide blurs the feedback gain is near 1e5, and float coefficients
// or states would visibly darken or brighten the result.
struct Recursive {
    double b, a1, a2, a3;
    explicit Recursive(double sigma)
    {
        const double q = sigma >= 2.5 ? 0.98711 * sigma - 0.96330
                                      : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
        const double q2 = q * q, q3 = q2 * q;
        const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
        const double b1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
        const double b2 = -(1.4281 * q2 + 1.26661 * q3);
        const double b3 = 0.422205 * q3;
        a1 = b1 / b0;
        a2 = b2 / b0;
        a3 = b3 / b0;
        b = 1.0 - (a1 + a2 + a3);
    }
    // Enough padding for the response to fade below a quarter of a level.
    static int padding(double sigma) { return int(std::ceil(4.0 * sigma)) + 3; }

    // Forward then backward over `n` values of `lanes` doubles each in `v`, lane by lane,
    // element `i` at v + i * stride. The ends start from their steady state, which is exactly
    // the response to a line that goes on with its end value.
    void run(float* v, int n, size_t stride, size_t lanes, std::vector<double>& state) const
    {
        state.assign(lanes * 3, 0.0);
        double* s1 = state.data();
        double* s2 = s1 + lanes;
        double* s3 = s2 + lanes;
        for (size_t k = 0; k < lanes; ++k)
            s1[k] = s2[k] = s3[k] = v[k];
        for (int i = 0; i < n; ++i) {
            float* x = v + i * stride;
            for (size_t k = 0; k < lanes; ++k) {
                const double w = b * x[k] + a1 * s1[k] + a2 * s2[k] + a3 * s3[k];
                s3[k] = s2[k], s2[k] = s1[k], s1[k] = w;
                x[k] = float(w);
            }
        }
        // s1 holds the last forward value unrounded: the backward pass starts from it.
        for (size_t k = 0; k < lanes; ++k)
            s2[k] = s3[k] = s1[k];
        for (int i = n - 1; i >= 0; --i) {
            float* x = v + i * stride;
            for (size_t k = 0; k < lanes; ++k) {
                const double o = b * x[k] + a1 * s1[k] + a2 * s2[k] + a3 * s3[k];
                s3[k] = s2[k], s2[k] = s1[k], s1[k] = o;
                x[k] = float(o);
            }
        }
    }
};

const QRgb* scanLine(const QImage& image, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(std::clamp(y, 0, image.height() - 1)));
}

// Horizontal pass of one image row: the region's columns, read with `pad` pixels of context
// on either side (edge pixels repeated beyond the image).
// Exactly one of `recursive` and `kernel` is given.
void horizontal(const QImage& image, int y, const QRect& region, int pad, const Recursive* recursive,
                const Kernel* kernel, std::vector<Pixel>& line, std::vector<double>& state, Pixel* out)
{
    const QRgb* src = scanLine(image, y);
    const int first = region.left() - pad;
    const int n = region.width() + 2 * pad;
    const int last = image.width() - 1;
    for (int i = 0; i < n; ++i)
        line[i] = unpack(src[std::clamp(first + i, 0, last)]);
    if (recursive) {
        recursive->run(&line[0].c[0], n, 4, 4, state);
        std::copy_n(line.data() + pad, region.width(), out);
        return;
    }
    for (int x = 0; x < region.width(); ++x) {
        Pixel sum{};
        for (int k = -pad; k <= pad; ++k)
            for (int c = 0; c < 4; ++c)
                sum.c[c] += kernel->at(k) * line[x + pad + k].c[c];
        out[x] = sum;
    }
}

QImage blurRecursive(const QImage& image, const QRect& region, double sigma)
{
    const Recursive filter(sigma);
    const int pad = Recursive::padding(sigma);
    const int width = region.width();
    const int rows = region.height() + 2 * pad;
    PixelBuffer buffer(size_t(width) * rows);
    std::vector<Pixel> line(width + 2 * pad);
    std::vector<double> state;
    // Rows outside the image repeat the edge row: blur that once and copy it.
    const int firstRow = region.top() - pad;
    int doneFor = -1;
    for (int r = 0; r < rows; ++r) {
        const int y = std::clamp(firstRow + r, 0, image.height() - 1);
        Pixel* out = buffer.data() + size_t(r) * width;
        if (y == doneFor)
            std::copy_n(out - width, width, out);
        else
            horizontal(image, y, region, pad, &filter, nullptr, line, state, out);
        doneFor = y;
    }
    filter.run(&buffer[0].c[0], rows, size_t(width) * 4, size_t(width) * 4, state);

    QImage result = LargeImage::allocate(region.size());
    if (result.isNull())
        return {};
    for (int y = 0; y < region.height(); ++y) {
        const Pixel* in = buffer.data() + size_t(y + pad) * width;
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = pack(in[x]);
    }
    return result;
}

QImage blurKernel(const QImage& image, const QRect& region, double sigma)
{
    const Kernel kernel(sigma);
    const int pad = kernel.radius();
    const int width = region.width();
    const int rows = region.height() + 2 * pad;
    PixelBuffer buffer(size_t(width) * rows);
    std::vector<Pixel> line(width + 2 * pad);
    std::vector<double> state;
    for (int r = 0; r < rows; ++r)
        horizontal(image, region.top() - pad + r, region, pad, nullptr, &kernel, line, state,
                   buffer.data() + size_t(r) * width);

    QImage result = LargeImage::allocate(region.size());
    if (result.isNull())
        return {};
    std::vector<Pixel> sum(width);
    for (int y = 0; y < region.height(); ++y) {
        std::fill(sum.begin(), sum.end(), Pixel{});
        for (int k = -pad; k <= pad; ++k) {
            const float w = kernel.at(k);
            const float* in = &buffer[size_t(y + pad + k) * width].c[0];
            float* acc = &sum[0].c[0];
            for (size_t i = 0; i < size_t(width) * 4; ++i)
                acc[i] += w * in[i];
        }
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = pack(sum[x]);
    }
    return result;
}

} // namespace

namespace GaussianBlur {

QImage blurredRegion(const QImage& image, const QRect& region, double sigma)
{
    if (image.isNull() || region.isEmpty() || !image.rect().contains(region))
        return {};
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return {};
    if (!(sigma > 0))
        return source.copy(region);
    try {
        return sigma >= recursiveFrom ? blurRecursive(source, region, sigma)
                                      : blurKernel(source, region, sigma);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace GaussianBlur
