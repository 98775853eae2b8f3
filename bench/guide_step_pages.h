#pragma once

// What the guide benchmarks share: an offscreen application for text and pictures, and a
// window-like screenshot with text (1600 x 1067 unless asked), as guide steps are.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

inline QGuiApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

inline QByteArray stepScreenshot(int index, QSize size = QSize(1600, 1067))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF3, 0xF4, 0xF7));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), 44), QColor(0x2B, 0x2F, 0x3A));
    painter.fillRect(QRect(0, 44, 260, size.height() - 44), QColor(0xE4, 0xE7, 0xEE));
    painter.fillRect(QRect(300 + index * 17 % 700, 200 + index * 29 % 500, 420, 36), QColor(0x3D, 0x7E, 0xE0));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x23, 0x2D));
    for (int y = 80; y < size.height() - 27; y += 26)
        painter.drawText(300, y,
                         QStringLiteral("Step %1, row %2: choose the option, then press Continue.").arg(index).arg(y));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
