#include "rendering/branding_renderer.h"

#include "model/capture_branding.h"
#include "model/kelv_error.h"
#include "model/text_characters.h"
#include "platform/foreign_picture.h"
#include "rendering/stored_color.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <sys/stat.h>

namespace {

constexpr qint64 largestLogoFile = 10'000'000;
constexpr int longestLogoSide = 1024;
constexpr qsizetype largestStoredLogo = 5'000'000;
constexpr int textCharacters = 120;

KelvError unreadableLogo()
{
    return KelvError(QStringLiteral("This logo could not be read. Choose a PNG or JPEG image."));
}

QImage textGraphic(const CaptureBranding& branding)
{
    const QString text = TextCharacters::leading(branding.text, textCharacters).trimmed();
    if (text.isEmpty())
        return {};
    QFont font = QGuiApplication::font();
    font.setPixelSize(64);
    font.setWeight(QFont::DemiBold);
    const QSizeF size = QFontMetricsF(font).size(0, text);
    QImage image(int(std::ceil(size.width())) + 4, int(std::ceil(size.height())) + 4,
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(storedColor(branding.color));
    painter.drawText(QRectF(QPointF(2, 2), size), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

double opacityOf(const CaptureBranding& branding)
{
    return std::isfinite(branding.opacity) ? std::clamp(branding.opacity, 0.0, 1.0) : 0.8;
}

} // namespace

namespace BrandingRenderer {

QImage graphic(const CaptureBranding& branding)
{
    if (!branding.usesLogo)
        return textGraphic(branding);
    if (!branding.logoPNG)
        return {};
    return ForeignPicture::decode(*branding.logoPNG);
}

void draw(QPainter& painter, const std::optional<CaptureBranding>& branding, const QRectF& r)
{
    if (!branding || !branding->enabled)
        return;
    const QImage picture = graphic(*branding);
    if (picture.isNull())
        return;
    const QRectF placed = branding->rect(r, picture.deviceIndependentSize());
    if (placed.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(painter.opacity() * opacityOf(*branding));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placed, picture);
    painter.restore();
}

QImage apply(const QImage& image, const std::optional<CaptureBranding>& branding)
{
    if (!branding || !branding->enabled || image.isNull())
        return image;
    QImage result = image.copy();
    if (result.isNull())
        throw KelvError(
            QStringLiteral("There is not enough memory to add the watermark. Close other programs and try again."));
    QPainter painter(&result);
    draw(painter, branding, QRectF(QPointF(0, 0), result.deviceIndependentSize()));
    return result;
}

QByteArray importLogo(const QString& path)
{
    // The status alone decides: opening a pipe waits for a writer, on the thread that asked.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        const int error = errno;
        throw KelvError(QStringLiteral("The logo file could not be opened: %1.").arg(qt_error_string(error)));
    }
    if (!S_ISREG(status.st_mode))
        throw unreadableLogo();
    if (status.st_size > largestLogoFile)
        throw KelvError(QStringLiteral("Choose a logo smaller than 10 MB."));

    // Qt's allocation limit stays on: a small file that claims an enormous picture is refused.
    QFile file(path);
    QImageReader reader;
    if (!file.open(QIODevice::ReadOnly) || !ForeignPicture::open(reader, &file))
        throw unreadableLogo();
    reader.setAutoTransform(true);
    if (!reader.canRead())
        throw unreadableLogo();
    const QSize natural = reader.size();
    if (natural.isValid() && std::max(natural.width(), natural.height()) > longestLogoSide) {
        const double scale = double(longestLogoSide) / std::max(natural.width(), natural.height());
        reader.setScaledSize(
            QSize(std::max(1, qRound(natural.width() * scale)), std::max(1, qRound(natural.height() * scale))));
    }
    QImage logo = reader.read();
    if (logo.isNull())
        throw unreadableLogo();
    if (std::max(logo.width(), logo.height()) > longestLogoSide) // formats that cannot tell their size up front
        logo = logo.scaled(longestLogoSide, longestLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(logo) || png.isEmpty() || png.size() > largestStoredLogo)
        throw unreadableLogo();
    return png;
}

} // namespace BrandingRenderer
