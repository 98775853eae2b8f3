#pragma once

#include <QRectF>

// Where the hint pill of a selection overlay sits: centred, 41 points below the top edge.
namespace RegionSelectorHint {

inline constexpr double fontSize = 15; // points, medium weight
inline constexpr double padding = 18;  // left and right of the text
inline constexpr double height = 44;
inline constexpr double cornerRadius = 14;
inline constexpr double textBaseline = 12; // from the pill's bottom edge to the text's bottom

// The pill for a text `textWidth` points wide on an overlay of `bounds`.
QRectF pill(const QRectF& bounds, double textWidth);
// The box the text is drawn in, `textHeight` points high, inside `pill`.
QRectF textBox(const QRectF& pill, double textWidth, double textHeight);

} // namespace RegionSelectorHint
