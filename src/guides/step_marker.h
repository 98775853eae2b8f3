#pragma once

#include "model/markup.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>

#include <functional>
#include <optional>
#include <stop_token>

struct GuideStep;
struct GuideMarkerStyle;

// The annotations of a step's pointer on an image of `imageSize` pixels: an arrow from the
// badge to the click and, unless the design is "arrow", the numbered badge over its tail.
QList<Markup> stepMarkerMarkups(const QPointF& click, const QSize& imageSize, int number, const GuideMarkerStyle& style);

// The step's screenshot with its pointer drawn, at the screenshot's pixel size. Nothing when
// the step's bytes are no image or the picture cannot be drawn, and once `stopped` says so,
// which ends the reading of the picture early.
std::optional<QImage> renderStepMarker(const GuideStep& step, int number, const GuideMarkerStyle& style,
                                       const std::function<bool()>& stopped = {});

// That picture scaled to `size` (aspect ratio ignored), made from a picture read at `size`:
// the pointer is drawn in the screenshot's own pixel units, scaled along, so it looks as on
// the scaled full picture, without the full picture ever being copied. Nothing as above, or
// once `stop` is requested, which ends the work early.
std::optional<QImage> renderStepMarker(const GuideStep& step, int number, const GuideMarkerStyle& style, QSize size,
                                       const std::stop_token& stop);
