#pragma once

#include <QString>

class QLabel;
class QWidget;

// The text styles the recognition sheets share. Outside text is always plain text.
namespace SheetText {

enum class Style { body, caption, headline, title, title2 };

// A word-wrapped plain-text label; `secondary` uses the palette's quieter text colour.
QLabel* label(const QString& text, Style style, bool secondary, QWidget* parent = nullptr);
void setStyle(QWidget* widget, Style style);

} // namespace SheetText
