#include "rendering/markup_renderer.h"
#include "rendering/markup_renderer_internal.h"
#include "rendering/stored_color.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace MarkupRenderer::detail;

namespace {

// The application's font stands for the system font; sizes are in drawing-space units
// (pixels of the flattened image), independent of any screen's resolution.
QFont systemFont(double size, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

bool fontExists(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// Line breaks as the layout engine wants them.
QString layoutText(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// Lays the text out at `width` (unbounded when negative), lines stacked with the font's leading.
std::unique_ptr<QTextLayout> laidOut(const QString& text, const QFont& font, double width)
{
    auto layout = std::make_unique<QTextLayout>(layoutText(text), font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        if (width >= 0)
            line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double usedHeight(const QTextLayout& layout)
{
    return layout.lineCount() ? layout.lineAt(layout.lineCount() - 1).rect().bottom() : 0;
}

double naturalWidth(const QString& text, const QFont& font)
{
    const auto layout = laidOut(text, font, -1);
    double width = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        width = std::max(width, layout->lineAt(i).naturalTextWidth());
    return width;
}

QPainterPath glyphOutlines(const QTextLayout& layout, const QPointF& origin)
{
    QPainterPath path;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            path.addPath(font.pathForGlyph(glyphs[i]).translated(origin + positions[i]));
    }
    return path;
}

QFont badgeFont(double diameter)
{
    return systemFont(diameter / 2, QFont::Bold);
}

} // namespace

namespace MarkupRenderer {

QFont textFont(const Markup& mark, const QRectF& r)
{
    const double fallback = std::max(4 * clampedOr(mark.width, 0, 0.25, Markup::defaultWidth), 0.014);
    // At most the image's width, and never beyond what a font can be drawn at.
    const double fraction = clampedOr(mark.fontSize.value_or(fallback), 0, 1, fallback);
    const double size = std::clamp(r.width() * fraction, 8.0, std::max(8.0, std::min(r.width(), 8192.0)));
    const MarkupStyle style = mark.style.value_or(MarkupStyle());
    // Unknown faces fall back to the system font, whose bold is its semibold weight.
    if (style.fontName == QLatin1String("System") || !fontExists(style.fontName))
        return systemFont(size, style.bold ? QFont::DemiBold : QFont::Normal);
    QFont font(style.fontName);
    font.setPixelSize(std::max(1, qRound(size)));
    font.setBold(style.bold);
    return font;
}

QRectF textLayout(const Markup& mark, const QRectF& r)
{
    return detail::textBox(mark, r).rect;
}

} // namespace MarkupRenderer

namespace MarkupRenderer::detail {

TextBox textBox(const Markup& mark, const QRectF& r)
{
    const QPointF p0 = usablePoint(mark.points.value(0));
    const QPointF p1 = usablePoint(mark.points.isEmpty() ? QPointF() : mark.points.last());
    TextBox box;
    box.font = MarkupRenderer::textFont(mark, r);
    const double span = std::abs(p1.x() - p0.x());
    const double width = span > 0.005 ? r.width() * span : std::max(naturalWidth(mark.text, box.font) + 4, 24.0);
    box.layout = laidOut(mark.text, box.font, width);
    const double height = std::max(std::ceil(usedHeight(*box.layout)) + 4, 1.3 * box.font.pixelSize());
    box.rect = QRectF(r.x() + r.width() * std::min(p0.x(), p1.x()), r.y() + r.height() * std::min(p0.y(), p1.y()),
                      width, height);
    return box;
}

void drawText(QPainter& painter, const Markup& mark, const MarkupStyle& style, const QRectF& r, const QColor& color)
{
    const TextBox text = textBox(mark, r);
    const QRectF& box = text.rect;
    const QFont& font = text.font;
    painter.save();
    painter.translate(box.center());
    painter.rotate(usableRotation(mark.rotation));
    painter.translate(-box.center());
    if (style.fill) {
        QPainterPath background;
        background.addRoundedRect(box.adjusted(-6, -4, 6, 4), 5, 5);
        painter.fillPath(background, storedColor(style.fillColor));
    }
    const auto& layout = text.layout;
    if (style.textOutline) {
        // Filled glyphs with an outline of 3 % of the font size over their edges.
        const QPainterPath glyphs = glyphOutlines(*layout, box.topLeft());
        painter.fillPath(glyphs, color);
        painter.strokePath(glyphs, QPen(storedColor(style.outlineColor), 0.03 * font.pixelSize(), Qt::SolidLine,
                                        Qt::RoundCap, Qt::RoundJoin));
    } else {
        painter.setPen(color);
        layout->draw(&painter, box.topLeft());
    }
    painter.restore();
}

QRectF badgeLabelRect(const QString& text, double diameter, const QPointF& centre)
{
    const QFontMetricsF metrics(badgeFont(diameter));
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

void drawBadgeLabel(QPainter& painter, const QString& text, double diameter, const QPointF& centre)
{
    const QFont font = badgeFont(diameter);
    const QRectF rect = badgeLabelRect(text, diameter, centre);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(rect.left(), rect.top() + QFontMetricsF(font).ascent()), text);
}

} // namespace MarkupRenderer::detail
