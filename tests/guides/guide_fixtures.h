#pragma once

#include "guides/guide_step.h"
#include "guides/step_guide.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace GuideFixtures {

// A picture with some structure, so a pointer drawn on it shows.
inline QImage picture(int width, int height, QColor color = QColor(0xE8, 0xEC, 0xF2))
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(QRect(width / 10, height / 10, width / 3, height / 4), QColor(0x30, 0x80, 0xC0));
    painter.fillRect(QRect(width / 2, height / 2, width / 3, height / 5), QColor(0xF0, 0xB0, 0x30));
    return image;
}

inline QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray pngOf(int width, int height, QColor color = QColor(0xE8, 0xEC, 0xF2))
{
    return png(picture(width, height, color));
}

inline GuideStep step(const QString& instruction, QPointF click = {0.5, 0.5}, int width = 80, int height = 60)
{
    return GuideStep(instruction, pngOf(width, height), click);
}

inline StepGuide guideWithSteps(int count)
{
    StepGuide guide;
    const QByteArray image = pngOf(40, 30);
    for (int i = 0; i < count; ++i)
        guide.steps.append(GuideStep(QStringLiteral("Step text %1").arg(i + 1), image, {0.5, 0.5}));
    return guide;
}

} // namespace GuideFixtures
