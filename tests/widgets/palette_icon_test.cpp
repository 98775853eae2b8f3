// The timeline's symbols are drawn by the palette table, with ink inside the 20-point square.
#include "widgets/palette_icon.h"

#include <QImage>

#include <gmock/gmock.h>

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

} // namespace
