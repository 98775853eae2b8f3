// The offscreen platform draws real glyphs: the fonts that setup installs are found and
// the text leaves ink where it stands, not outside it.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

int inkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

TEST(LabelRendering, DejaVuIsInstalledAndHasTheGlyphs)
{
    EXPECT_TRUE(QFontDatabase::families().contains("DejaVu Sans"));
    const QFontMetrics metrics(QFont("DejaVu Sans", 14));
    for (QChar c : QStringLiteral("Kelvoran 0123 é"))
        EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
}

TEST(LabelRendering, TextLeavesInkOnlyWhereItIsDrawn)
{
    QLabel label;
    label.setFont(QFont("DejaVu Sans", 20));
    label.setText("Kelvoran");
    label.setStyleSheet("QLabel { background: white; color: black; }");
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setContentsMargins(0, 0, 0, 0);
    label.resize(400, 100);

    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);

    const QFontMetrics metrics(label.font());
    const QRect textArea(0, 0, metrics.horizontalAdvance("Kelvoran"), metrics.height());
    const int inside = inkPixels(image, textArea);
    EXPECT_GT(inside, textArea.width() * textArea.height() / 30); // glyphs, not a stray dot
    EXPECT_EQ(inkPixels(image, QRect(0, textArea.bottom() + 4, 400, 100 - textArea.bottom() - 4)), 0);
    EXPECT_EQ(inkPixels(image, QRect(textArea.right() + 4, 0, 400 - textArea.right() - 4, 100)), 0);
}

TEST(LabelRendering, DifferentTextsDrawDifferentPixels)
{
    // Missing fonts draw every glyph as the same box; real glyphs differ.
    auto draw = [](const QString& text) {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(QFont("DejaVu Sans", 16));
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
        return image;
    };
    EXPECT_NE(draw("ILLI"), draw("OWWO"));
}

} // namespace
