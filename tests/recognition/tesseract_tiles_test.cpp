#include "platform/tesseract/tesseract_tiles.h"
#include "recognition/rendered_text.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int bandRows = 360;
constexpr int overlap = 96;

QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int v = random.bounded(256);
            row[x] = qRgb(v, v, v);
        }
    }
    return image;
}

QList<TileBand> bandsOf(const QImage& picture)
{
    const int count = TesseractTiles::bandCount(picture.height(), bandRows);
    QList<TileBand> bands;
    for (int i = 0; i < count; ++i)
        bands.append(TesseractTiles::band(picture, i, count, overlap));
    return bands;
}

// The own stretches tile the picture, each band holds its own stretch, and no band is more
// than the overlap longer than an even share.
void expectTiling(const QList<TileBand>& bands, int height)
{
    ASSERT_FALSE(bands.isEmpty());
    EXPECT_EQ(bands.first().top, 0);
    EXPECT_EQ(bands.first().ownTop, 0);
    EXPECT_EQ(bands.last().bottom, height);
    EXPECT_EQ(bands.last().ownBottom, height);
    for (qsizetype i = 0; i < bands.size(); ++i) {
        EXPECT_LE(bands[i].top, bands[i].ownTop);
        EXPECT_LT(bands[i].ownTop, bands[i].ownBottom);
        EXPECT_LE(bands[i].ownBottom, bands[i].bottom);
        EXPECT_LE(bands[i].bottom - bands[i].top, height / bands.size() + 2 + overlap);
        if (i > 0) {
            EXPECT_EQ(bands[i].ownTop, bands[i - 1].ownBottom);
        }
    }
}

TEST(TesseractTiles, shortPictureIsOneBand)
{
    for (const int height : {1, 300, 360}) {
        EXPECT_EQ(TesseractTiles::band(canvas(200, height), 0, 1, overlap), (TileBand{0, height, 0, height}));
    }
}

// Bands of at most about `bandRows` rows, as few as that allows.
TEST(TesseractTiles, bandCountBoundsTheBand)
{
    const QList<std::pair<int, int>> cases{{0, 1}, {1, 1}, {360, 1}, {361, 2}, {800, 3}, {1080, 3}, {40000, 112}};
    for (const auto& [height, count] : cases)
        EXPECT_EQ(TesseractTiles::bandCount(height, bandRows), count) << height;
}

// Pictures of text with room between its lines: the bands meet in that room and share only
// rows free of ink, whatever panels and separators run down the picture, so no line is read
// twice or cut.
TEST(TesseractTiles, bandsMeetBetweenLinesWithoutSharingRows)
{
    struct Case {
        const char* name;
        int width, height;
        std::function<void(RenderedText&)> draw;
    };
    const QList<Case> cases{
        {"lines at every offset", 800, 4000,
         [](RenderedText& page) {
             for (int i = 0; i < 60; ++i)
                 page.write({40, 40 + i * 65 + (i * 13) % 20}, QStringLiteral("Step %1 Foxtrot Lima section").arg(i), 18);
         }},
        {"a window with a sidebar, a separator and a dark title bar", 1280, 800,
         [](RenderedText& page) {
             QPainter painter(&page.image);
             painter.fillRect(0, 0, 1280, 36, QColor(0x2B2D31));
             painter.fillRect(0, 36, 240, 764, QColor(0xE6E8EC));
             painter.fillRect(240, 36, 1, 764, QColor(0x8A8F99));
             painter.fillRect(1260, 36, 20, 764, QColor(0xC8CCD2)); // a scroll bar
             painter.end();
             page.write({16, 24}, QStringLiteral("Invoices and payments"), 15, QColor(0xF0F0F0));
             for (int y = 70; y < 780; y += 27) {
                 page.write({20, y}, QStringLiteral("Folder %1").arg(y), 15);
                 page.write({270, y}, QStringLiteral("account balance invoice payment shipping %1").arg(y), 15);
             }
         }},
        // Rows through nothing but upright strokes run longer than the room between the
        // close lines around them; still no cut passes through the heading.
        {"bold headings of upright strokes among close lines", 900, 800,
         [](RenderedText& page) {
             for (int y = 40; y < 800; y += 18) {
                 if (y > 225 && y < 320)
                     continue;
                 if (y > 490 && y < 585)
                     continue;
                 page.write({60, y}, QStringLiteral("Close line of small text %1").arg(y), 13);
             }
             page.write({60, 290}, QStringLiteral("HILL IIII"), 56, QColor(0x20242D), true);
             page.write({60, 560}, QStringLiteral("llll IIII"), 56, QColor(0x20242D), true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderedText page({c.width, c.height}, QColor(0xF8F9FB));
        c.draw(page);
        const QList<TileBand> bands = bandsOf(page.image);
        expectTiling(bands, c.height);
        for (qsizetype i = 1; i < bands.size(); ++i) {
            const int shared = bands[i - 1].bottom - bands[i].top;
            EXPECT_GE(shared, 3);
            EXPECT_LE(shared, 25); // a margin about the middle of the room, not all of it
            EXPECT_LE(std::abs(bands[i].ownTop - int(qint64(c.height) * i / bands.size())), overlap / 2);
            for (const RenderedText::Line& line : page.lines) {
                EXPECT_FALSE(line.ink.bottom() >= bands[i].top && line.ink.top() < bands[i - 1].bottom)
                    << "rows " << bands[i].top << ".." << bands[i - 1].bottom << " share " << line.text.toStdString();
            }
        }
    }
}

// Where no row is free of text, such as on a photograph, neighbours share `overlap` rows and
// their own stretches meet in the middle of them.
TEST(TesseractTiles, bandsOverlapWhereNoRowIsFree)
{
    const QImage photo = noise(300, 1000);
    const QList<TileBand> bands = bandsOf(photo);
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(bands[0], (TileBand{0, 381, 0, 333}));
    EXPECT_EQ(bands[1], (TileBand{285, 714, 333, 666}));
    EXPECT_EQ(bands[2], (TileBand{618, 1000, 666, 1000}));
    expectTiling(bands, 1000);
}

// The run found is the tallest free one, the nearest to the aim among equals; a run shorter
// than three rows is no room to cut in.
TEST(TesseractTiles, quietRowsAreTheTallestFreeRun)
{
    struct Case {
        const char* name;
        QList<int> inked; // rows drawn across the picture in short dashes
        std::optional<TesseractTiles::Rows> rows;
    };
    const QList<Case> cases{
        {"one run", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25, 26}, TesseractTiles::Rows{15, 20}},
        {"the taller of two", {8, 12, 20}, TesseractTiles::Rows{13, 20}},
        {"the nearer of two equal", {3, 4, 5, 9, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}, TesseractTiles::Rows{10, 13}},
        {"runs of two rows", {1, 2, 5, 8, 11, 14, 17, 20, 23, 26, 29}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage grey(120, 30, QImage::Format_Grayscale8);
        grey.fill(250);
        // A dark separator from top to bottom is no text.
        for (int y = 0; y < grey.height(); ++y)
            grey.scanLine(y)[60] = 40;
        for (const int y : c.inked) {
            for (int x = 4; x < 50; x += 6)
                grey.scanLine(y)[x] = grey.scanLine(y)[x + 1] = 30;
        }
        EXPECT_EQ(TesseractTiles::quietRows(grey, 3, 26, 12, 8), c.rows);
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
