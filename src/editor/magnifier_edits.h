#pragma once

#include "model/markup.h"

#include <QString>

#include <optional>

// What the magnifier appearance controls show of a magnifier annotation and the edited copy
// each of them makes. Coordinates are fractions of the image, origin top left. An edit that
// cannot apply gives nothing, and the annotation stays as it was.
namespace MagnifierEdits {

// Shown for a magnifier that has no detail area yet.
inline constexpr double defaultDetailSide = 0.1;

// The border's colour: its own, else the detail outline's.
QString borderColor(const Markup& mark);
// Sets only the border colour, giving the annotation a default style when it has none.
Markup withBorderColor(Markup mark, const QString& hex);

double detailWidth(const Markup& mark);
double detailHeight(const Markup& mark);
// The detail area resized about its centre, kept inside the image.
std::optional<Markup> withDetailWidth(Markup mark, double width);
std::optional<Markup> withDetailHeight(Markup mark, double height);

// The circle's width: the horizontal distance from its first to its last point.
double circleSize(const Markup& mark);
// The circle's box at the new width, proportions kept, growing right and down from its first
// point and never past the image's right or bottom edge.
std::optional<Markup> withCircleSize(Markup mark, double size);

} // namespace MagnifierEdits
