#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

// A 640 x 400 screenshot of a made-up settings window for the review tests: a sidebar, a
// header, two cards with an icon each, and lines of text, among them an e-mail address and a
// phone number. The rectangles say where its parts lie, as fractions of the picture.
namespace ReviewScreenshot {

QImage picture();

inline const QRectF title{0.30, 0.05, 0.36, 0.06};
inline const QRectF email{0.30, 0.16, 0.42, 0.05};
inline const QRectF phone{0.30, 0.23, 0.30, 0.05};
inline const QRectF leftCard{0.30, 0.36, 0.30, 0.34};
inline const QRectF rightCard{0.64, 0.36, 0.30, 0.34};
inline const QRectF leftIcon{0.33, 0.40, 0.05, 0.08};
inline const QRectF rightIcon{0.67, 0.40, 0.05, 0.08};
inline const QRectF leftCardText{0.33, 0.52, 0.22, 0.05};
inline const QRectF rightCardText{0.67, 0.52, 0.22, 0.05};
inline const QRectF footer{0.30, 0.80, 0.50, 0.05};

} // namespace ReviewScreenshot
