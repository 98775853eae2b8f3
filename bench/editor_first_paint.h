#pragma once

// Shows a screenshot page and returns once its canvas has painted the picture: the moment a
// user sees what they opened.
#include "editor/markup_canvas.h"
#include "editor/screenshot_editor_view.h"

#include <QCoreApplication>
#include <QEvent>

namespace EditorFirstPaint {

// Counts the canvas's paints that show a picture.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(MarkupCanvas& canvas) : canvas_(canvas) { canvas.installEventFilter(this); }
    int pictures = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !canvas_.inputs().image.isNull())
            ++pictures;
        return false;
    }

private:
    MarkupCanvas& canvas_;
};

inline void showUntilPainted(ScreenshotEditorView& view)
{
    PaintWatch watch(*view.findChild<MarkupCanvas*>());
    view.show();
    while (watch.pictures == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace EditorFirstPaint
