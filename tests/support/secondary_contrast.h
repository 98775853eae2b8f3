#pragma once

#include "widgets/secondary_text.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

// A dark desktop scheme as Qt reads it from a KDE colour file: its placeholder colour stays
// half-transparent black, which is what made quiet texts unreadable.
inline QPalette desktopDarkScheme()
{
    QPalette p(QColor(0x31, 0x36, 0x3b), QColor(0x31, 0x36, 0x3b));
    p.setColor(QPalette::WindowText, QColor(0xef, 0xf0, 0xf1));
    p.setColor(QPalette::Text, QColor(0xef, 0xf0, 0xf1));
    p.setColor(QPalette::ButtonText, QColor(0xef, 0xf0, 0xf1));
    p.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 0x80));
    return p;
}

// Every shown label in the quiet colour reads at 4.5:1 or more on its window colour. Returns
// how many were checked.
inline int expectReadableSecondaryText(const QWidget& root)
{
    int checked = 0;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->foregroundRole() != QPalette::PlaceholderText || label->text().isEmpty())
            continue;
        ++checked;
        const QColor text = label->palette().color(QPalette::PlaceholderText);
        const QColor window = label->palette().color(QPalette::Window);
        EXPECT_EQ(text.alpha(), 255) << label->text().toStdString();
        EXPECT_GE(SecondaryText::contrast(text, window), 4.5)
            << label->text().toStdString() << ": " << text.name().toStdString() << " on " << window.name().toStdString();
    }
    return checked;
}
