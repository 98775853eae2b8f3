#pragma once

#include <QColor>
#include <QPalette>

class QGuiApplication;

// Quieter text (subtitles, hints, status, captions) is drawn with the palette's
// PlaceholderText role. Many desktop schemes leave that role dark on a dark window, so it is
// derived here from the text colour, mixed toward the window colour, which stays readable in
// any scheme.
namespace SecondaryText {

QColor color(const QPalette& palette, QPalette::ColorGroup group = QPalette::Active);
// `palette` with its PlaceholderText role set to `color` in every group.
QPalette applied(QPalette palette);
// Applies `applied` to the application's palette now and whenever the desktop's scheme
// changes it.
void follow(QGuiApplication& application);

// The contrast ratio of two opaque colours by the WCAG formula, from 1 to 21.
double contrast(const QColor& a, const QColor& b);

} // namespace SecondaryText
