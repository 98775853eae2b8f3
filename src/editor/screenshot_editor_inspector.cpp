// The tool options under the palette: their hint, the values they show, and the edits they
// write into the selected annotation.
#include "editor/screenshot_editor.h"

#include "model/text_characters.h"
#include "rendering/markup_renderer.h"

#include <algorithm>

MarkupTool ScreenshotEditor::effectiveTool() const
{
    if (const std::optional<Markup> selected = selectedMarkup())
        return selected->tool;
    return tool_;
}

QString ScreenshotEditor::toolHint() const
{
    const MarkupTool tool = effectiveTool();
    if (cropping_)
        return QStringLiteral("Drag to select, move the box, or resize its edges. Alt-drag draws a new box. "
                              "Choose Apply crop to finish.");
    if (tool == MarkupTool::magnify)
        return QStringLiteral("Drag around a detail to magnify. Choose Select to move the circle or change its focus.");
    if (tool == MarkupTool::simplify)
        return QStringLiteral("Drag to replace details with editable blocks, or simplify detected text. "
                              "Not a privacy redaction tool.");
    if (tool == MarkupTool::blur)
        return QStringLiteral("Drag a blur region. Use solid redaction for passwords and secrets.");
    if (tool == MarkupTool::redact)
        return QStringLiteral(
            "Solid redaction hides pixels in copies and exports. Use Save as to keep the original image.");
    if (selecting_)
        return QStringLiteral(
            "Click to select · Drag to move · Drag the square to resize · Drag the circle to rotate text");
    if (tool == MarkupTool::text)
        return QStringLiteral("Drag a text box, then edit its wording and size above");
    return QStringLiteral("Drag on the image to add markup");
}

QString ScreenshotEditor::selectedText() const
{
    if (const std::optional<Markup> selected = selectedMarkup())
        return selected->text;
    return text_;
}

MarkupStyle ScreenshotEditor::boundStyle() const
{
    if (const std::optional<Markup> selected = selectedMarkup())
        return selected->style.value_or(MarkupStyle());
    return markupStyle_;
}

void ScreenshotEditor::setBoundStyle(const MarkupStyle& style)
{
    // In select mode the selected annotation's style is not the style of the next drawing.
    if (!(selecting_ && selectedMarkup()))
        markupStyle_ = style;
    toolStyles_.insert(effectiveTool(), style);
    if (!updateSelectedMarkup([&](Markup& m) { m.style = style; }))
        emit changed();
}

double ScreenshotEditor::shownFontSize() const
{
    if (const std::optional<Markup> selected = selectedMarkup(); selected && selected->fontSize)
        return *selected->fontSize * project_.width;
    return fontSize_;
}

double ScreenshotEditor::shownBlurStrength() const
{
    if (const std::optional<Markup> selected = selectedMarkup(); selected && selected->blurRadius)
        return MarkupRenderer::blurStrength(*selected->blurRadius);
    return MarkupRenderer::blurStrength(blur_);
}

void ScreenshotEditor::editText(const QString& text)
{
    text_ = text;
    if (!updateSelectedMarkup([&](Markup& m) { m.text = text; }))
        emit changed();
}

void ScreenshotEditor::editFontSize(double pixels)
{
    fontSize_ = pixels;
    const double imageWidth = project_.width;
    // Without a known image width the size cannot become a fraction of it.
    const bool changedMarkup =
        imageWidth > 0 && updateSelectedMarkup([&](Markup& m) { m.fontSize = pixels / imageWidth; });
    if (!changedMarkup)
        emit changed();
}

void ScreenshotEditor::editBlurStrength(double strength)
{
    blur_ = MarkupRenderer::blurRadius(strength);
    const double radius = blur_;
    if (!updateSelectedMarkup([&](Markup& m) { m.blurRadius = radius; }))
        emit changed();
}

bool ScreenshotEditor::updateSelectedMarkup(const std::function<void(Markup&)>& change)
{
    if (!selectedID_)
        return false;
    const auto found = std::find_if(project_.annotations.cbegin(), project_.annotations.cend(),
                                    [&](const Markup& m) { return m.id == *selectedID_; });
    if (found == project_.annotations.cend())
        return false;
    const qsizetype index = found - project_.annotations.cbegin();
    const auto now = clock_();
    if (!lastChange_ || now - *lastChange_ > mergeWindow)
        pushUndo();
    change(project_.annotations[index]);
    lastChange_ = now;
    dirty_ = true;
    emit changed();
    return true;
}

void ScreenshotEditor::setSelectedText(const QString& text)
{
    updateSelectedMarkup([&](Markup& m) { m.text = text; });
}

void ScreenshotEditor::setSelectedRotation(double degrees)
{
    updateSelectedMarkup([&](Markup& m) { m.rotation = std::clamp(degrees, -180.0, 180.0); });
}

void ScreenshotEditor::resetSelectedRotation()
{
    updateSelectedMarkup([](Markup& m) { m.rotation = 0.0; });
}

void ScreenshotEditor::setSelectedColor(const QString& hex)
{
    updateSelectedMarkup([&](Markup& m) { m.color = hex; });
}

void ScreenshotEditor::setSelectedWidth(double width)
{
    updateSelectedMarkup([&](Markup& m) { m.width = width; });
}

void ScreenshotEditor::setSelectedNumberLabel(const QString& label)
{
    updateSelectedMarkup([&](Markup& m) { m.text = TextCharacters::leading(label, 4); });
}

void ScreenshotEditor::setSelectedMagnification(double magnification)
{
    updateSelectedMarkup([&](Markup& m) {
        MarkupStyle style = m.style.value_or(MarkupStyle());
        style.magnification = magnification;
        m.style = style;
    });
}

void ScreenshotEditor::setSelectedStyle(const MarkupStyle& style)
{
    updateSelectedMarkup([&](Markup& m) { m.style = style; });
}
