#pragma once

#include <QImage>
#include <QPalette>
#include <QString>

// Golden pictures live in tests/data/<folder>/, named by `name` as "<folder>/<picture>".
// Running the tests with KELVORAN_WRITE_GOLDENS=1 writes them anew instead of comparing
// (check them by eye before committing); otherwise every pixel must lie within `tolerance`
// levels per channel.
namespace GoldenImage {

// Pins the fonts drawings use to the DejaVu family that setup installs.
void pinFonts();

// Fixed light and dark window colours, so pictures of views do not follow the machine's theme.
QPalette palette(bool dark);

void expectMatches(const QImage& actual, const QString& name, int tolerance = 6);

} // namespace GoldenImage
