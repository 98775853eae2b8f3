#include "rendering/gaussian_blur.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A picture with hard edges and every channel in use, so smearing shows.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool block = (x / 7 + y / 5) % 2;
            image.setPixel(x, y, qRgb(block ? 240 : 10, (x * 37) % 256, (y * 53) % 256));
        }
    return image;
}

// A plain Gaussian over the edge-extended picture in doubles, truncated far out (6 sigma).
std::vector<double> reference(const QImage& image, const QRect& region, double sigma, int channel)
{
    const int reach = int(std::ceil(6 * sigma));
    std::vector<double> kernel(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += kernel[i + reach] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& k : kernel)
        k /= sum;
    auto value = [&](int x, int y) {
        const QRgb p = image.pixel(std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1));
        return double(channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p));
    };
    // Rows first, over every row the region's column sums reach.
    const int top = region.top() - reach, rows = region.height() + 2 * reach;
    std::vector<double> horizontal(size_t(rows) * region.width());
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < region.width(); ++x) {
            double acc = 0;
            for (int i = -reach; i <= reach; ++i)
                acc += kernel[i + reach] * value(region.left() + x + i, top + r);
            horizontal[size_t(r) * region.width() + x] = acc;
        }
    std::vector<double> out;
    for (int y = 0; y < region.height(); ++y)
        for (int x = 0; x < region.width(); ++x) {
            double acc = 0;
            for (int j = -reach; j <= reach; ++j)
                acc += kernel[j + reach] * horizontal[size_t(y + reach + j) * region.width() + x];
            out.push_back(acc);
        }
    return out;
}

struct BlurCase {
    double sigma;
    QRect region;
    double tolerance; // levels of 255
};

class GaussianBlurAccuracy : public testing::TestWithParam<BlurCase> {};

TEST_P(GaussianBlurAccuracy, MatchesATrueGaussianOverTheEdgeExtendedPicture)
{
    const QImage image = pattern(48, 36);
    const BlurCase c = GetParam();
    const QImage result = GaussianBlur::blurredRegion(image, c.region, c.sigma);
    ASSERT_EQ(result.size(), c.region.size());
    double worst = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const std::vector<double> expected = reference(image, c.region, c.sigma, channel);
        size_t i = 0;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x, ++i) {
                const QRgb p = result.pixel(x, y);
                const double got = channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
                worst = std::max(worst, std::abs(got - expected[i]));
            }
    }
    EXPECT_LE(worst, c.tolerance) << "sigma " << c.sigma;
}

INSTANTIATE_TEST_SUITE_P(
    Radii, GaussianBlurAccuracy,
    testing::Values(BlurCase{0.4, QRect(5, 5, 30, 20), 1.0}, BlurCase{1.0, QRect(0, 0, 48, 36), 1.0},
                    BlurCase{2.4, QRect(10, 3, 20, 30), 1.0}, BlurCase{3.9, QRect(10, 3, 20, 30), 1.0},
                    BlurCase{4.0, QRect(10, 3, 20, 30), 3.0}, BlurCase{6.0, QRect(0, 20, 48, 16), 3.0},
                    BlurCase{20.0, QRect(3, 4, 40, 30), 3.0}, BlurCase{80.0, QRect(40, 30, 8, 6), 3.0}));

TEST(GaussianBlur, AnEvenPictureStaysEvenUpToItsEdges)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    for (double sigma : {1.5, 40.0, 80.0}) {
        const QImage result = GaussianBlur::blurredRegion(image, QRect(0, 0, 64, 64), sigma);
        for (QPoint p : {QPoint(0, 0), QPoint(63, 63), QPoint(0, 63), QPoint(32, 32)})
            EXPECT_EQ(result.pixel(p), qRgb(30, 120, 200)) << sigma;
    }
}

TEST(GaussianBlur, KeepsColourWithinAlphaOnTransparentPictures)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
    const QImage result = GaussianBlur::blurredRegion(image, image.rect(), 6);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb p = result.pixel(x, y);
            ASSERT_LE(qRed(p), qAlpha(p));
        }
    EXPECT_GT(qAlpha(result.pixel(8, 20)), 0);    // alpha spreads out
    EXPECT_LT(qAlpha(result.pixel(10, 20)), 200); // and fades at the former edge
}

// A deviation far below a pixel blurs nothing; the kernel must not underflow into NaN.
TEST(GaussianBlur, AVanishingDeviationLeavesThePictureAsItIs)
{
    const QImage image = pattern(20, 20);
    QImage alpha(20, 20, QImage::Format_Alpha8);
    alpha.fill(0);
    for (int x = 5; x < 15; ++x)
        alpha.setPixel(x, 10, 200);
    for (const double sigma : {1e-300, 5e-324, 1e-9, 0.001}) {
        SCOPED_TRACE(sigma);
        EXPECT_EQ(GaussianBlur::blurredRegion(image, image.rect(), sigma),
                  image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_EQ(GaussianBlur::blurredAlpha(alpha, sigma), alpha);
    }
}

TEST(GaussianBlur, RefusesRegionsOutsideThePicture)
{
    const QImage image = pattern(20, 20);
    EXPECT_TRUE(GaussianBlur::blurredRegion(image, QRect(10, 10, 20, 5), 3).isNull());
    EXPECT_TRUE(GaussianBlur::blurredRegion(image, QRect(), 3).isNull());
    EXPECT_TRUE(GaussianBlur::blurredRegion(QImage(), QRect(0, 0, 1, 1), 3).isNull());
}

} // namespace
