#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// Pictures of known text, drawn with DejaVu Sans, and where each line's ink lies.
struct RenderedText {
    struct Line {
        QString text;
        QRect ink; // pixels of the picture
    };

    QImage image;
    QList<Line> lines;

    RenderedText(QSize size, QColor background);
    // Draws `text` with its baseline starting at `origin`, `pixelSize` pixels high.
    void write(QPoint origin, const QString& text, int pixelSize = 18, QColor ink = QColor(0x20242D), bool bold = false);
};

// A picture of one colour.
QImage canvas(int w, int h, QColor fill = Qt::white);

// Whether `a` and `b` lie within `pixels` of each other on every side.
bool nearlySame(const QRect& a, const QRect& b, int pixels);
