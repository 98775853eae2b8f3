// Symbols drawn in code, so no view depends on the desktop's icon theme: the timeline's, with ink
// inside the 20-point square, and the main window's, in the scheme's button text colour.
#include "widgets/palette_icon.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

int inkedPixels(const QIcon& icon)
{
    const QImage image = icon.pixmap(QSize(PaletteIcon::size, PaletteIcon::size), 1.0).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    return inked;
}

TEST(PaletteIcon, TheTimelineSymbolsAreDrawnAndUnknownNamesAreNot)
{
    for (const char* name : {"film.stack", "scissors", "trash", "line.3.horizontal"}) {
        const QIcon icon = PaletteIcon::icon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_GT(inkedPixels(icon), 20) << name;
    }
    EXPECT_TRUE(PaletteIcon::icon(QStringLiteral("film.stacks")).isNull());
}


const char* const appSymbols[] = {
    "camera", "video", "record.circle", "square.grid.2x2", "list.number", "star", "questionmark.circle",
    "arrow.uturn.backward", "arrow.uturn.forward", "gearshape", "arrow.clockwise", "arrow.down.to.line", "lock", "mic",
    "speaker.wave.2", "web.camera", "chevron.left", "trash", "crop", "doc.richtext", "ellipsis",
};

// The colour of the most opaque pixel, and how many pixels carry ink.
struct Ink {
    QColor colour;
    int pixels = 0;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink.pixels += c.alpha() > 0;
            if (c.alpha() > strongest) {
                strongest = c.alpha();
                ink.colour = c;
            }
        }
    return ink;
}

TEST(PaletteIcon, InkedSymbolsTakeTheButtonTextColourOfTheCurrentScheme)
{
    const QPalette before = QApplication::palette();
    for (const QColor text : {QColor(0x20, 0x20, 0x20), QColor(0xef, 0xf0, 0xf1)}) {
        QPalette palette = before;
        palette.setColor(QPalette::ButtonText, text);
        QApplication::setPalette(palette);
        for (const char* name : appSymbols) {
            SCOPED_TRACE(name);
            const QIcon icon = PaletteIcon::inked(name);
            ASSERT_FALSE(icon.isNull());
            for (const qreal ratio : {1.0, 2.0}) {
                const QPixmap pixmap = icon.pixmap(QSize(20, 20), ratio);
                EXPECT_EQ(pixmap.size(), QSize(20, 20) * ratio);
                const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
                const Ink ink = inkOf(image);
                // Drawn, and neither a blot nor a speck.
                EXPECT_GT(ink.pixels, image.width() * image.height() / 20);
                EXPECT_LT(ink.pixels, image.width() * image.height() * 3 / 4);
                EXPECT_EQ(ink.colour.rgb(), text.rgb());
            }
        }
    }
    QApplication::setPalette(before);
    EXPECT_TRUE(PaletteIcon::inked("no.such.symbol").isNull());
}

} // namespace
