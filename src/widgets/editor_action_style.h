#pragma once

#include <QColor>
#include <QProxyStyle>

class QAbstractButton;
class QPainterPath;

// The one button look of Kelvoran's own controls: the label as a compact rounded chip, grey
// when idle (darker while pressed), violet for the current choice, faded when disabled.
// The light or dark look follows the button's palette, so an appearance change repaints it.
class EditorActionStyle : public QProxyStyle {
    Q_OBJECT
public:
    EditorActionStyle();
    explicit EditorActionStyle(bool selected);

    bool selected() const { return selected_; }

    struct Colors {
        QColor fill;
        QColor label;
        QColor border;
    };
    static Colors colors(bool selected, bool dark, bool pressed);
    static qreal opacity(bool enabled) { return enabled ? 1.0 : 0.45; }
    // Space between the label and the chip's edge.
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 6;
    static constexpr qreal cornerRadius = 7;
    // A rounded rectangle whose corners ease into the sides (no visible kink where the arc starts).
    static QPainterPath chipPath(const QRectF& rect, qreal radius = cornerRadius);

    // Gives one button its own style (owned by the button).
    static void attach(QAbstractButton* button, bool selected);
    // Styles every button inside `row` that has no EditorActionStyle yet as unselected;
    // buttons that carry their own keep it.
    static void attachToRow(QWidget* row);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    struct Label;
    void drawChip(QPainter* painter, const QStyleOption& option, const Label& label) const;
    void drawLabel(QPainter* painter, const QRect& area, const Label& label, const QColor& color) const;

    bool selected_ = false;
};
