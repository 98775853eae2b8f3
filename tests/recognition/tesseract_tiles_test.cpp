#include "platform/tesseract/tesseract_tiles.h"

#include <gtest/gtest.h>

namespace {

TEST(TesseractTiles, shortPictureIsOneBand)
{
    EXPECT_EQ(TesseractTiles::bands(300, 360, 96), (QList<TileBand>{{0, 300, 0, 300}}));
    EXPECT_EQ(TesseractTiles::bands(360, 360, 96), (QList<TileBand>{{0, 360, 0, 360}}));
}

// Neighbours share `overlap` rows; their own stretches meet in the middle of the shared
// rows and together cover every row exactly once.
TEST(TesseractTiles, bandsOverlapAndTheirOwnStretchesTileThePicture)
{
    const QList<TileBand> bands = TesseractTiles::bands(1000, 360, 96);
    ASSERT_EQ(bands.size(), 4);
    EXPECT_EQ(bands[0], (TileBand{0, 360, 0, 312}));
    EXPECT_EQ(bands[1], (TileBand{264, 624, 312, 576}));
    EXPECT_EQ(bands[2], (TileBand{528, 888, 576, 840}));
    EXPECT_EQ(bands[3], (TileBand{792, 1000, 840, 1000}));

    const QList<TileBand> tall = TesseractTiles::bands(40000, 360, 96);
    EXPECT_EQ(tall.first().ownTop, 0);
    EXPECT_EQ(tall.last().ownBottom, 40000);
    for (qsizetype i = 1; i < tall.size(); ++i) {
        EXPECT_EQ(tall[i].ownTop, tall[i - 1].ownBottom);
        EXPECT_LE(tall[i].bottom - tall[i].top, 360);
        EXPECT_EQ(tall[i - 1].bottom - tall[i].top, 96);
    }
}

// Lines come back in the picture's pixels, from the scaled band, and only from the band
// that owns their centre.
TEST(TesseractTiles, linesMapBackToThePictureAndBelongToOneBand)
{
    const TileBand band{264, 624, 312, 576};
    const QList<RecognizedLine> read{
        {{20, 100, 301, 41}, QStringLiteral("owned"), 0.9f}, // rows 314..335 of the picture
        {{20, 0, 200, 40}, QStringLiteral("above"), 0.9f},   // centre at row 274
        {{20, 620, 200, 60}, QStringLiteral("below"), 0.9f}, // centre at row 589
        {{1990, 200, 200, 40}, QStringLiteral("cut"), 0.9f}, // runs past the right edge
    };
    const QList<RecognizedLine> mapped = TesseractTiles::linesInPicture(read, band, 2.0, QSize(1000, 1000));
    ASSERT_EQ(mapped.size(), 2);
    EXPECT_EQ(mapped[0].box, QRect(10, 314, 151, 21)); // outward to whole pixels
    EXPECT_EQ(mapped[0].text, QStringLiteral("owned"));
    EXPECT_EQ(mapped[1].box, QRect(995, 364, 5, 20));
}

} // namespace
