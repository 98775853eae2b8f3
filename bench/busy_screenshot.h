#pragma once

// The busy 4K screenshot the editor benchmarks draw on, and annotations of every kind spread
// over it at random (the same for a given seed).

#include "model/markup.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPair>

#include <random>

namespace BusyScreenshot {

inline QImage picture()
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xEE, 0xF1, 0xF5));
    QPainter p(&image);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    for (int y = 60; y < 2160; y += 28)
        p.drawText(40, y, QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit %1").arg(y));
    p.fillRect(QRect(2400, 200, 1200, 800), QColor(0x3D, 0x7E, 0xE0));
    return image;
}

// `counts` markups of each tool, in that order; every fifth of a tool has a shadow.
inline QList<Markup> annotations(unsigned seed, const QList<QPair<MarkupTool, int>>& counts)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0.02, 0.9), size(0.02, 0.12);
    const QStringList colours = {"E5322D", "1F6FEB", "22A559", "8250DF", "FFD33D"};
    auto points = [&](MarkupTool tool) {
        if (tool == MarkupTool::pen) {
            QList<QPointF> stroke{QPointF(at(random), at(random))};
            for (int i = 0; i < 20; ++i)
                stroke.append(stroke.last() + QPointF(size(random) / 4, size(random) / 4 - 0.015));
            return stroke;
        }
        const QPointF a(at(random), at(random));
        return QList<QPointF>{a, a + QPointF(size(random), size(random))};
    };
    QList<Markup> marks;
    for (const auto& [tool, count] : counts) {
        for (int i = 0; i < count; ++i) {
            Markup m(tool, points(tool), colours[i % colours.size()]);
            if (i % 5 == 0) {
                MarkupStyle style;
                style.shadow = true;
                style.fill = tool == MarkupTool::rectangle;
                m.style = style;
            }
            m.text = tool == MarkupTool::number ? QString::number(i + 1) : QStringLiteral("Check this setting");
            if (tool == MarkupTool::blur)
                m.blurRadius = 3 + 4 * i; // 3 ... 39 pixels
            if (tool == MarkupTool::magnify)
                m.sourceRect = QRectF(at(random), at(random), 0.04, 0.04);
            marks.append(m);
        }
    }
    return marks;
}

// The editor benchmarks' hundred annotations, every kind in a user's proportions; with a
// lens, one number gives way to it.
inline QList<Markup> hundredOfEveryKind(bool withLens = false)
{
    return annotations(25, {{MarkupTool::blur, 5},
                            {MarkupTool::arrow, 25},
                            {MarkupTool::rectangle, 15},
                            {MarkupTool::ellipse, 10},
                            {MarkupTool::pen, 10},
                            {MarkupTool::highlight, 10},
                            {MarkupTool::text, 10},
                            {MarkupTool::number, withLens ? 9 : 10},
                            {MarkupTool::redact, 3},
                            {MarkupTool::simplify, 2},
                            {MarkupTool::magnify, withLens ? 1 : 0}});
}

} // namespace BusyScreenshot
