// Preview pictures and levels: the throttles run on the samples' own times, and the peak
// rule reads every PCM layout a device may hand over.
#include "capture/capture_feedback.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using D = AudioStreamDescription;

VideoSample frame(double time, int width = 640, int height = 360)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return {time, image};
}

D pcm(int bits, quint32 flags)
{
    return {D::linearPCM, 48000, 1, bits, flags};
}

AudioSample audio(double time, const QByteArray& bytes, D format = pcm(32, D::isFloat | D::isPacked))
{
    return {time, format, bytes};
}

QByteArray floats(const std::vector<float>& values)
{
    return QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * sizeof(float)));
}

QByteArray int16s(const std::vector<qint16>& values, bool bigEndian = false)
{
    QByteArray bytes(qsizetype(values.size() * 2), Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i) {
        if (bigEndian)
            qToBigEndian(values[i], bytes.data() + 2 * i);
        else
            qToLittleEndian(values[i], bytes.data() + 2 * i);
    }
    return bytes;
}

// 24-bit little-endian samples, three bytes each.
QByteArray int24s(const std::vector<qint32>& values)
{
    QByteArray bytes;
    for (qint32 v : values) {
        bytes.append(char(v & 0xFF));
        bytes.append(char((v >> 8) & 0xFF));
        bytes.append(char((v >> 16) & 0xFF));
    }
    return bytes;
}

TEST(CaptureFeedbackImage, GivesAtMostOnePicturePerFifteenHundredthsOfASecond)
{
    CaptureFeedback feedback;
    EXPECT_TRUE(feedback.image(frame(0.0))) << "the throttle starts open";
    EXPECT_FALSE(feedback.image(frame(0.1)));
    EXPECT_FALSE(feedback.image(frame(0.15))) << "exactly the interval is not more than it";
    EXPECT_TRUE(feedback.image(frame(0.2)));
    EXPECT_TRUE(feedback.image(frame(0.4)));
    EXPECT_FALSE(feedback.image(frame(0.3))) << "a sample from before the last one";
}

TEST(CaptureFeedbackImage, ASampleWithoutPictureLeavesTheThrottleOpen)
{
    CaptureFeedback feedback;
    EXPECT_FALSE(feedback.image(VideoSample{1.0, QImage()}));
    EXPECT_TRUE(feedback.image(frame(1.01)));
}

TEST(CaptureFeedbackImage, ShrinksWidePicturesTo320PixelsAndLeavesNarrowOnes)
{
    struct Case {
        QSize in, out;
    };
    for (const Case& c : {Case{{1920, 1080}, {320, 180}}, Case{{200, 150}, {200, 150}}, Case{{320, 240}, {320, 240}},
                          Case{{1280, 720}, {320, 180}}, Case{{4000, 10}, {320, 1}}}) {
        CaptureFeedback feedback;
        const auto image = feedback.image(frame(0, c.in.width(), c.in.height()));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.out) << c.in.width() << "x" << c.in.height();
    }
}

TEST(CaptureFeedbackImage, KeepsWhatThePictureShows)
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 1080; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)) + 960, 960, qRgb(0, 0, 255));
    CaptureFeedback feedback;
    const auto image = feedback.image(VideoSample{0, picture});
    ASSERT_TRUE(image);
    EXPECT_EQ(QColor(image->pixel(40, 90)), QColor(Qt::red));
    EXPECT_EQ(QColor(image->pixel(280, 90)), QColor(Qt::blue));
}

TEST(CaptureFeedbackLevel, GivesAtMostOneLevelPerEightHundredthsOfASecond)
{
    CaptureFeedback feedback;
    const QByteArray loud = floats({0.5f});
    EXPECT_TRUE(feedback.level(audio(0.0, loud)));
    EXPECT_FALSE(feedback.level(audio(0.05, loud)));
    EXPECT_FALSE(feedback.level(audio(0.08, loud))) << "exactly the interval is not more than it";
    EXPECT_TRUE(feedback.level(audio(0.09, loud)));
}

TEST(CaptureFeedbackLevel, UnusableSamplesGiveNothingAndLeaveTheThrottleOpen)
{
    D compressed = pcm(0, 0);
    compressed.formatID = 0x61616320; // 'aac '
    const AudioSample unusable[] = {
        audio(1.0, floats({1.0f}), compressed),
        AudioSample{1.0, std::nullopt, floats({1.0f})},
        AudioSample{1.0, pcm(32, D::isFloat), std::nullopt},
    };
    for (const AudioSample& sample : unusable) {
        CaptureFeedback feedback;
        EXPECT_FALSE(feedback.level(sample));
        EXPECT_TRUE(feedback.level(audio(1.01, floats({1.0f})))) << "the throttle did not move";
    }
}

TEST(CaptureFeedbackLevel, ReadsOnlyTheFirst32768Bytes)
{
    std::vector<float> samples(CaptureFeedback::levelByteLimit / 4 + 100, 0.0f);
    samples.back() = 1.0f; // beyond the limit
    CaptureFeedback feedback;
    EXPECT_EQ(feedback.level(audio(0, floats(samples))), 0.0);
    samples[CaptureFeedback::levelByteLimit / 4 - 1] = 1.0f; // the last one read
    CaptureFeedback again;
    EXPECT_EQ(again.level(audio(0, floats(samples))), 1.0);
}

struct PeakCase {
    const char* name;
    QByteArray bytes;
    int bits;
    quint32 flags;
    double level;
};

class PeakRule : public testing::TestWithParam<PeakCase> {};

TEST_P(PeakRule, GivesTheLevelOfTheLoudestSample)
{
    const PeakCase& c = GetParam();
    EXPECT_NEAR(CaptureFeedback::peakLevel(c.bytes, c.bits, c.flags), c.level, 0.005) << c.name;
}

const double halfScale = (20 * std::log10(0.5) + 60) / 60; // about 0.90

QByteArray doubles(std::vector<double> values)
{
    return QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * sizeof(double)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PeakRule,
    testing::Values(
        PeakCase{"silent float", floats({0, 0, 0, 0}), 32, D::isFloat, 0},
        PeakCase{"full-scale float", floats({0.1f, -1.0f, 0.2f}), 32, D::isFloat, 1},
        PeakCase{"half-scale float", floats({0.5f, -0.25f}), 32, D::isFloat, halfScale},
        PeakCase{"-30 dBFS float", floats({float(std::pow(10.0, -1.5))}), 32, D::isFloat, 0.5},
        PeakCase{"over full scale clamps", floats({4.0f}), 32, D::isFloat, 1},
        PeakCase{"not finite samples skipped", floats({NAN, INFINITY, 0.5f}), 32, D::isFloat, halfScale},
        PeakCase{"64-bit float", doubles({-0.5, 0.1}), 64, D::isFloat, halfScale},
        PeakCase{"16-bit signed minimum", int16s({100, -32768, 5}), 16, D::isSignedInteger, 1},
        PeakCase{"16-bit signed half", int16s({16384}), 16, D::isSignedInteger, halfScale},
        PeakCase{"16-bit big-endian", int16s({16384, -5}, true), 16, D::isSignedInteger | D::isBigEndian, halfScale},
        PeakCase{"16-bit read little-endian", int16s({0x0040}), 16, D::isSignedInteger,
                 (20 * std::log10(64.0 / 32768) + 60) / 60},
        PeakCase{"24-bit signed, three bytes a sample", int24s({0x400000, 0, -0x10}), 24, D::isSignedInteger, halfScale},
        PeakCase{"24-bit negative full scale", int24s({-0x800000}), 24, D::isSignedInteger, 1},
        PeakCase{"unsigned integers are skipped", int16s({32767}), 16, 0, 0},
        PeakCase{"fewer bytes than one sample", QByteArray(1, '\x7f'), 16, D::isSignedInteger, 0},
        PeakCase{"a trailing part sample is left out", int16s({0}) + QByteArray(1, '\x7f'), 16, D::isSignedInteger, 0},
        PeakCase{"under eight bits", QByteArray(4, '\x7f'), 4, D::isSignedInteger, 0},
        PeakCase{"40-bit integers are skipped", QByteArray(5, '\x7f'), 40, D::isSignedInteger, 0},
        PeakCase{"float of another width is skipped", int16s({32767}), 16, D::isFloat, 0},
        PeakCase{"no bytes", QByteArray(), 32, D::isFloat, 0}));

} // namespace
