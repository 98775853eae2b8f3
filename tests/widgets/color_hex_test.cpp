#include "widgets/color_hex.h"

#include <gtest/gtest.h>

namespace {

struct HexCase {
    const char* text;
    QRgb rgb;
};

class HexColorTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexColorTest, ReadsTheTextAsOneHexadecimalNumber)
{
    const QColor color = colorFromHex(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(color.rgba(), qRgba(qRed(GetParam().rgb), qGreen(GetParam().rgb), qBlue(GetParam().rgb), 255))
        << GetParam().text << " gave " << qPrintable(color.name());
}

INSTANTIATE_TEST_SUITE_P(Cases, HexColorTest,
                         testing::Values(HexCase{"FF0000", 0xFF0000}, HexCase{"20242D", 0x20242D},
                                         HexCase{"ff654f", 0xFF654F}, HexCase{"00ff80", 0x00FF80},
                                         HexCase{"000000", 0x000000},
                                         HexCase{"ABC", 0x000ABC},      // fewer digits: a smaller number
                                         HexCase{"12345678", 0x345678}, // only the low 24 bits count
                                         HexCase{"+FF", 0x0000FF}, HexCase{"-1", 0xFFFFFF},
                                         HexCase{"7FFFFFFFFFFFFFFF", 0xFFFFFF}, HexCase{"-8000000000000000", 0x000000},
                                         // Not a number: the fallback colour.
                                         HexCase{"", 0xFF654F}, HexCase{"#FF0000", 0xFF654F},
                                         HexCase{"0xFF0000", 0xFF654F}, HexCase{" FF0000", 0xFF654F},
                                         HexCase{"FF0000 ", 0xFF654F}, HexCase{"GG0000", 0xFF654F},
                                         HexCase{"12 34", 0xFF654F}, HexCase{"+", 0xFF654F},
                                         HexCase{"8000000000000000", 0xFF654F}, HexCase{"FFFFFFFFFFFFFFFFFF", 0xFF654F}));

struct StoreCase {
    QColor color;
    const char* hex;
};

TEST(HexFromColor, TruncatesEachComponentAndClampsExtendedRange)
{
    const StoreCase cases[] = {
        {QColor::fromRgbF(0.5f, 0.0f, 1.0f), "7F00FF"}, // 127.5 truncates to 127
        {QColor(0xFF, 0x65, 0x4F), "FF654F"},
        {QColor(128, 1, 254), "8001FE"}, // eight-bit picks come back unchanged
        {QColor::fromRgbF(1.5f, -0.25f, 0.5f).toExtendedRgb(), "FF007F"},
        {QColor::fromHsvF(0.0f, 1.0f, 1.0f), "FF0000"},
        {QColor::fromCmykF(0.0f, 0.0f, 0.0f, 1.0f), "000000"},
    };
    for (const StoreCase& c : cases)
        EXPECT_EQ(hexFromColor(c.color).value_or("none").toStdString(), c.hex) << c.color.name().toStdString();
    // Every eight-bit colour survives a store and a read.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(colorFromHex(*hexFromColor(QColor(v, 255 - v, v / 2))), QColor(v, 255 - v, v / 2)) << v;
    EXPECT_FALSE(hexFromColor(QColor()).has_value());
}

} // namespace
