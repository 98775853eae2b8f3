#include "rendering/gaussian_blur.h"

#include "rendering/large_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// The lane helpers below never cross a library boundary, so the note that their vector
// ABI differs with and without AVX does not concern us.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Four lanes at a time; the compiler maps these onto whatever vector registers it has.
typedef double Doubles __attribute__((vector_size(32)));
typedef float Floats __attribute__((vector_size(16)));

Doubles loadLanes(const float* p)
{
    Floats f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, Doubles);
}

void storeLanes(float* p, const Doubles& d)
{
    const Floats f = __builtin_convertvector(d, Floats);
    std::memcpy(p, &f, sizeof f);
}

// Uninitialised floats; throws std::bad_alloc when there is no memory.
class FloatBuffer {
public:
    explicit FloatBuffer(std::size_t count)
        : bytes_(std::max<std::size_t>(count, 1) * sizeof(float)),
          data_(static_cast<float*>(LargeImage::reserve(bytes_)))
    {
        if (!data_)
            throw std::bad_alloc();
    }
    ~FloatBuffer() { LargeImage::release(data_, bytes_); }
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
    float* data() { return data_; }

private:
    std::size_t bytes_;
    float* data_;
};

// Small deviations get an exact sampled kernel; from this value on a third-order recursive
// filter (Young and van Vliet) takes over, whose cost does not grow with the radius.
constexpr double recursiveFrom = 4.0;
// Below a hundredth of a pixel a blur moves no pixel's value; far below it the kernel's
// arithmetic would underflow into NaN.
constexpr double smallestSigma = 0.01;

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

    // out[i] = sum of weights times in[i + offset], for `count` positions of `lanes` floats
    // (a multiple of four).
    void apply(const float* in, float* out, int count, std::size_t lanes) const
    {
        for (int i = 0; i < count; ++i) {
            float* o = out + std::size_t(i) * lanes;
            std::fill(o, o + lanes, 0.0f);
            for (int k = -radius_; k <= radius_; ++k)
                accumulate(o, in + std::size_t(i + radius_ + k) * lanes, at(k), lanes);
        }
    }

    // sum += weight * values, four lanes at a time.
    static void accumulate(float* sum, const float* values, float weight, std::size_t lanes)
    {
        for (std::size_t l = 0; l < lanes; l += 4) {
            Floats a, x;
            std::memcpy(&a, sum + l, sizeof a);
            std::memcpy(&x, values + l, sizeof x);
            a += weight * x;
            std::memcpy(sum + l, &a, sizeof a);
        }
    }

private:
    int radius_ = 1;
    std::vector<float> weights_;
};

// Kept in doubles: for wide blurs the feedback gain is near 1e5, and float coefficients
// or states would visibly darken or brighten the result.
class Recursive {
public:
    explicit Recursive(double sigma)
    {
        const double q = sigma >= 2.5 ? 0.98711 * sigma - 0.96330 : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
        const double q2 = q * q, q3 = q2 * q;
        const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
        a1_ = (2.44413 * q + 2.85619 * q2 + 1.26661 * q3) / b0;
        a2_ = -(1.4281 * q2 + 1.26661 * q3) / b0;
        a3_ = 0.422205 * q3 / b0;
        b_ = 1.0 - (a1_ + a2_ + a3_);
        padding_ = int(std::ceil(4.0 * sigma)) + 3; // the response fades below a quarter level
    }
    int padding() const { return padding_; }

    // Forward then backward over `count` positions of `lanes` floats (a multiple of four),
    // filtering every lane along the positions. The ends start from their steady state,
    // which is exactly the response to a line that goes on with its end value.
    void run(float* v, int count, std::size_t lanes) const
    {
        const std::size_t groups = lanes / 4;
        std::vector<Doubles> state(3 * groups);
        Doubles* s1 = state.data();
        Doubles* s2 = s1 + groups;
        Doubles* s3 = s2 + groups;
        for (std::size_t g = 0; g < groups; ++g)
            s1[g] = s2[g] = s3[g] = loadLanes(v + 4 * g);
        for (int i = 0; i < count; ++i)
            step(v + std::size_t(i) * lanes, groups, s1, s2, s3);
        // s1 holds the last forward values unrounded: the backward pass starts from them.
        for (std::size_t g = 0; g < groups; ++g)
            s2[g] = s3[g] = s1[g];
        for (int i = count - 1; i >= 0; --i)
            step(v + std::size_t(i) * lanes, groups, s1, s2, s3);
    }

private:
    void step(float* x, std::size_t groups, Doubles* s1, Doubles* s2, Doubles* s3) const
    {
        for (std::size_t g = 0; g < groups; ++g) {
            const Doubles w = b_ * loadLanes(x + 4 * g) + a1_ * s1[g] + a2_ * s2[g] + a3_ * s3[g];
            s3[g] = s2[g];
            s2[g] = s1[g];
            s1[g] = w;
            storeLanes(x + 4 * g, w);
        }
    }

    double b_, a1_, a2_, a3_;
    int padding_;
};

// Premultiplied ARGB32 pixels as four floats (blue, green, red, alpha: the word's byte order).
struct Argb {
    static constexpr int channels = 4;
    static void load(const uchar* line, int x, float* out)
    {
        const QRgb p = reinterpret_cast<const QRgb*>(line)[x];
        out[0] = float(p & 0xFF), out[1] = float((p >> 8) & 0xFF), out[2] = float((p >> 16) & 0xFF);
        out[3] = float(p >> 24);
    }
    static void store(const float* in, uchar* line, int x)
    {
        auto level = [](float v, float limit) { return uint(std::clamp(v + 0.5f, 0.0f, limit)); };
        const uint a = level(in[3], 255.0f);
        // Negative lobes of the recursive filter may push a colour a hair above its alpha.
        reinterpret_cast<QRgb*>(line)[x] =
            (a << 24) | (level(in[2], float(a)) << 16) | (level(in[1], float(a)) << 8) | level(in[0], float(a));
    }
};

struct Alpha {
    static constexpr int channels = 1;
    static void load(const uchar* line, int x, float* out) { out[0] = float(line[x]); }
    static void store(const float* in, uchar* line, int x) { line[x] = uchar(std::clamp(in[0] + 0.5f, 0.0f, 255.0f)); }
};

std::size_t roundUpToFour(std::size_t n)
{
    return (n + 3) / 4 * 4;
}

// Rows are blurred sideways this many at a time, laid out position by position, so that one
// pass of the filter serves all of them with vector arithmetic.
constexpr int rowsPerBlock = 16;

template <typename Format>
QImage blur(const QImage& image, const QRect& region, double sigma, QImage::Format outputFormat)
{
    constexpr int c = Format::channels;
    const bool recursive = sigma >= recursiveFrom;
    const Recursive filter(recursive ? sigma : recursiveFrom);
    const Kernel kernel(recursive ? 1.0 : sigma);
    const int pad = recursive ? filter.padding() : kernel.radius();
    const int width = region.width();
    const int lastColumn = image.width() - 1;

    // Image rows the result depends on; below the picture the last row repeats.
    const int first = std::max(0, region.top() - pad);
    const int last = std::min(image.height() - 1, region.bottom() + pad);
    const int below = std::max(0, region.bottom() + pad - (image.height() - 1));
    const int rows = last - first + 1 + below;
    const std::size_t rowLanes = roundUpToFour(std::size_t(width) * c);
    FloatBuffer buffer(std::size_t(rows) * rowLanes);
    auto row = [&](int r) { return buffer.data() + std::size_t(r) * rowLanes; };

    const int positions = width + 2 * pad;
    constexpr std::size_t blockLanes = std::size_t(rowsPerBlock) * c;
    FloatBuffer block(std::size_t(positions) * blockLanes);
    FloatBuffer sideways(recursive ? 1 : std::size_t(width) * blockLanes);
    for (int r0 = first; r0 <= last; r0 += rowsPerBlock) {
        const int count = std::min(rowsPerBlock, last - r0 + 1);
        const uchar* lines[rowsPerBlock];
        for (int r = 0; r < count; ++r)
            lines[r] = image.constScanLine(r0 + r);
        for (int i = 0; i < positions; ++i) {
            const int x = std::clamp(region.left() - pad + i, 0, lastColumn);
            float* at = block.data() + std::size_t(i) * blockLanes;
            for (int r = 0; r < count; ++r)
                Format::load(lines[r], x, at + r * c);
            std::fill(at + count * c, at + blockLanes, 0.0f);
        }
        const float* result;
        if (recursive) {
            filter.run(block.data(), positions, blockLanes);
            result = block.data() + std::size_t(pad) * blockLanes;
        } else {
            kernel.apply(block.data(), sideways.data(), width, blockLanes);
            result = sideways.data();
        }
        for (int r = 0; r < count; ++r) {
            float* out = row(r0 - first + r);
            for (int x = 0; x < width; ++x)
                std::memcpy(out + x * c, result + std::size_t(x) * blockLanes + r * c, sizeof(float) * c);
            std::fill(out + width * c, out + rowLanes, 0.0f);
        }
    }
    for (int r = last - first + 1; r < rows; ++r)
        std::memcpy(row(r), row(last - first), rowLanes * sizeof(float));

    QImage output = LargeImage::allocate(region.size(), outputFormat);
    if (output.isNull())
        return {};
    const int top = region.top() - first; // the region's first row in the buffer
    if (recursive) {
        filter.run(buffer.data(), rows, rowLanes);
        for (int y = 0; y < region.height(); ++y) {
            uchar* line = output.scanLine(y);
            for (int x = 0; x < width; ++x)
                Format::store(row(top + y) + x * c, line, x);
        }
        return output;
    }
    std::vector<float> sum(rowLanes);
    for (int y = 0; y < region.height(); ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = -pad; k <= pad; ++k) {
            const float w = kernel.at(k);
            Kernel::accumulate(sum.data(), row(std::clamp(top + y + k, 0, rows - 1)), w, rowLanes);
        }
        uchar* line = output.scanLine(y);
        for (int x = 0; x < width; ++x)
            Format::store(sum.data() + x * c, line, x);
    }
    return output;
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
    if (!(sigma >= smallestSigma))
        return source.copy(region);
    try {
        return blur<Argb>(source, region, sigma, QImage::Format_ARGB32_Premultiplied);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QImage blurredAlpha(const QImage& alpha, double sigma)
{
    if (alpha.isNull() || alpha.format() != QImage::Format_Alpha8)
        return {};
    if (!(sigma >= smallestSigma))
        return alpha.copy();
    try {
        return blur<Alpha>(alpha, alpha.rect(), sigma, QImage::Format_Alpha8);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace GaussianBlur
