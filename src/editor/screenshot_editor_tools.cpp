// The palette's modes and tools, and the status bar's zoom.
#include "editor/screenshot_editor.h"

#include "editor/editor_host.h"
#include "editor/editor_zoom.h"

void ScreenshotEditor::enterSelectMode()
{
    showingSimplify_ = false;
    selecting_ = true;
    cropping_ = false;
    emit changed();
}

void ScreenshotEditor::selectTool(MarkupTool tool)
{
    // Select mode shows another tool's annotation; its style is not this tool's.
    if (!selecting_)
        toolStyles_.insert(tool_, markupStyle_);
    markupStyle_ = toolStyles_.value(tool, MarkupStyle());
    showingSimplify_ = false;
    tool_ = tool;
    selecting_ = tool == MarkupTool::simplify;
    if (tool == MarkupTool::simplify)
        startSimplify();
    else
        selecting_ = false;
    selectedID_.reset();
    cropping_ = false;
    emit changed();
}

void ScreenshotEditor::toggleCrop()
{
    showingSimplify_ = false;
    if (!cropping_)
        cropDraft_ = project_.crop.value_or(QRectF(0, 0, 1, 1));
    cropping_ = !cropping_;
    selecting_ = false;
    selectedID_.reset();
    emit changed();
}

void ScreenshotEditor::cancelCrop()
{
    if (!cropping_)
        return;
    cropping_ = false;
    emit changed();
}

void ScreenshotEditor::zoomIn()
{
    zoom_ = EditorZoom::zoomedIn(zoom_);
    emit changed();
}

void ScreenshotEditor::zoomOut()
{
    zoom_ = EditorZoom::zoomedOut(zoom_);
    emit changed();
}

void ScreenshotEditor::zoomToFit()
{
    zoom_ = EditorZoom::fit;
    emit changed();
}

void ScreenshotEditor::showInFinder()
{
    if (savedURL_)
        host_.showInFileManager(*savedURL_);
}
