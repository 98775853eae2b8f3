#include "video-editor/canvas_layout_view.h"

CanvasLayoutView::CanvasLayoutView(VideoEditorState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("canvasLayout"));
}
