// The tool options bar's values: what each control shows and where its edits go.
#include "editor/screenshot_editor.h"

namespace {

constexpr double defaultMagnification = 2.0;

} // namespace

void ScreenshotEditor::applyToSelection(const std::function<void()>& write)
{
    // Without a selection only a default changed, which the views still have to show.
    if (selectedMarkup())
        write();
    else
        emit changed();
}

QString ScreenshotEditor::shownColor() const
{
    if (const std::optional<Markup> selected = selectedMarkup())
        return selected->color;
    return color_;
}

void ScreenshotEditor::editColor(const QString& hex)
{
    color_ = hex;
    applyToSelection([&] { setSelectedColor(hex); });
}

double ScreenshotEditor::shownWidth() const
{
    if (const std::optional<Markup> selected = selectedMarkup())
        return selected->width;
    return width_;
}

void ScreenshotEditor::editWidth(double width)
{
    width_ = width;
    applyToSelection([&] { setSelectedWidth(width); });
}

QString ScreenshotEditor::shownMarkerShape() const
{
    return boundStyle().markerShape.value_or(QStringLiteral("circle"));
}

void ScreenshotEditor::editMarkerShape(const QString& shape)
{
    MarkupStyle style = boundStyle();
    style.markerShape = shape;
    setBoundStyle(style);
}

double ScreenshotEditor::shownMagnification() const
{
    if (const std::optional<Markup> selected = selectedMarkup(); selected && selected->style)
        if (const std::optional<double> own = selected->style->magnification)
            return *own;
    return markupStyle_.magnification.value_or(defaultMagnification);
}

void ScreenshotEditor::editMagnification(double magnification)
{
    // The default follows even in select mode: the zoom is the magnify tool's own setting.
    markupStyle_.magnification = magnification;
    applyToSelection([&] { setSelectedMagnification(magnification); });
}

void ScreenshotEditor::editBackground(const QString& hex)
{
    MarkupStyle style = boundStyle();
    style.fillColor = hex;
    setBoundStyle(style);
}

void ScreenshotEditor::setShowingMagnifierSettings(bool showing)
{
    if (showingMagnifierSettings_ == showing)
        return;
    showingMagnifierSettings_ = showing;
    emit changed();
}

bool ScreenshotEditor::canEditMagnifierAppearance() const
{
    const std::optional<Markup> selected = selectedMarkup();
    return selected && selected->tool == MarkupTool::magnify;
}

void ScreenshotEditor::editSelectedMarkup(const Markup& edited)
{
    // A copy of another annotation (the selection moved meanwhile) is not written over this one.
    const std::optional<Markup> selected = selectedMarkup();
    if (selected && selected->id == edited.id)
        updateSelectedMarkup([&](Markup& m) { m = edited; });
}
