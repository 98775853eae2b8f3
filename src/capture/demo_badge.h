#pragma once

#include <QWidget>

class QScreen;

// The "● Demo" badge in the top-right corner of one screen: shows that captures include
// Kelvoran's own windows. It floats above everything and lets every click through.
class DemoBadge : public QWidget {
public:
    static constexpr int badgeWidth = 68;
    static constexpr int badgeHeight = 24;

    explicit DemoBadge(QScreen* screen);

    // Where the badge of a screen with this visible area goes (top-left origin): 12 from
    // the right edge and 8 below the top edge.
    static QRect frameFor(const QRect& visibleArea);

protected:
    void paintEvent(QPaintEvent* event) override;
};
