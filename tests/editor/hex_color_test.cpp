#include "editor/hex_color.h"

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

} // namespace
