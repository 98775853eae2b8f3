#include "support/golden_image.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

namespace GoldenImage {

void pinFonts()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setHintingPreference(QFont::PreferNoHinting);
    QGuiApplication::setFont(font);
}

void expectMatches(const QImage& actual, const QString& name, int tolerance)
{
    const QString path = QStringLiteral(KELVORAN_TEST_DATA "/%1.png").arg(name);
    const QImage rgba = actual.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIntValue("KELVORAN_WRITE_GOLDENS") == 1) {
        ASSERT_TRUE(rgba.save(path, "png")) << qPrintable(path);
        std::printf("wrote %s\n", qPrintable(path));
        return;
    }
    const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << qPrintable(path);
    ASSERT_EQ(rgba.size(), expected.size()) << qPrintable(name);
    int worst = 0, different = 0;
    QPoint where;
    for (int y = 0; y < rgba.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(rgba.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            const int d = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                    std::abs(qBlue(a[x]) - qBlue(e[x])), std::abs(qAlpha(a[x]) - qAlpha(e[x]))});
            if (d > tolerance)
                ++different;
            if (d > worst)
                worst = d, where = QPoint(x, y);
        }
    }
    if (different > 0) {
        const QString dir = QDir::temp().filePath(QStringLiteral("kelvoran-golden-failures"));
        QDir().mkpath(dir);
        const QString out = QDir(dir).filePath(QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral(".png"));
        rgba.save(out, "png");
        ADD_FAILURE() << qPrintable(name) << ": " << different << " pixels differ by more than " << tolerance
                      << " (worst " << worst << " at " << where.x() << "," << where.y() << "); got "
                      << qPrintable(out);
    }
}

} // namespace GoldenImage
