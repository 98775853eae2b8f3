#include "support/golden_image.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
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

QPalette palette(bool dark)
{
    if (!dark) {
        QPalette p(QColor(0xEC, 0xEC, 0xEC), QColor(0xEC, 0xEC, 0xEC));
        p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Highlight, QColor(0x0A, 0x64, 0xD6));
        return p;
    }
    QPalette p(QColor(0x32, 0x32, 0x32), QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF2));
    p.setColor(QPalette::ButtonText, QColor(0xF2, 0xF2, 0xF2));
    p.setColor(QPalette::Text, QColor(0xF2, 0xF2, 0xF2));
    p.setColor(QPalette::Base, QColor(0x28, 0x28, 0x28));
    p.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Highlight, QColor(0x3A, 0x82, 0xF7));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return p;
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
        const QString out =
            QDir(dir).filePath(QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral(".png"));
        rgba.save(out, "png");
        ADD_FAILURE() << qPrintable(name) << ": " << different << " pixels differ by more than " << tolerance
                      << " (worst " << worst << " at " << where.x() << "," << where.y() << "); got " << qPrintable(out);
    }
}

} // namespace GoldenImage
