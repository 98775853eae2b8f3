#include "editor/editor_status_view.h"

#include "widgets/editor_action_style.h"
#include "editor/editor_zoom.h"
#include "editor/screenshot_editor.h"
#include "editor/tool_palette_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

QToolButton* zoomButton(const QString& symbol, const QString& help, const QString& objectName, QWidget* parent)
{
    return ToolPaletteView::symbolButton(symbol, help, objectName, 16, parent);
}

QString saveStateText(const ScreenshotEditor& editor)
{
    if (editor.dirty())
        return QStringLiteral("Unsaved edits");
    if (!editor.savedURL())
        return QStringLiteral("Preview only. No image saved yet.");
    return QStringLiteral("Image saved");
}

} // namespace

EditorStatusView::EditorStatusView(ScreenshotEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("editorStatus"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 8);
    row->setSpacing(10);

    zoomGroup_ = new QWidget(this);
    auto* zoom = new QHBoxLayout(zoomGroup_);
    zoom->setContentsMargins(0, 0, 0, 0);
    zoom->setSpacing(4);
    zoomOut_ = zoomButton(QStringLiteral("minus.magnifyingglass"), QStringLiteral("Zoom out"),
                          QStringLiteral("zoomOut"), zoomGroup_);
    connect(zoomOut_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::zoomOut);
    zoom->addWidget(zoomOut_);
    fit_ = new QPushButton(zoomGroup_);
    fit_->setObjectName(QStringLiteral("zoomFit"));
    fit_->setToolTip(QStringLiteral("Fit image to editor"));
    // Wide enough for "1600%", so the row does not shift while zooming.
    fit_->setMinimumWidth(fit_->fontMetrics().horizontalAdvance(QStringLiteral("1600%"))
                          + 2 * EditorActionStyle::horizontalPadding);
    connect(fit_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::zoomToFit);
    zoom->addWidget(fit_);
    zoomIn_ = zoomButton(QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom in"), QStringLiteral("zoomIn"),
                         zoomGroup_);
    connect(zoomIn_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::zoomIn);
    zoom->addWidget(zoomIn_);
    EditorActionStyle::attachToRow(zoomGroup_);
    row->addWidget(zoomGroup_);

    saveState_ = new QLabel(this);
    saveState_->setObjectName(QStringLiteral("saveState"));
    saveState_->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = saveState_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    saveState_->setFont(caption);
    row->addWidget(saveState_);
    row->addStretch(1);

    showFile_ = new QPushButton(QStringLiteral("Show in File Manager"), this);
    showFile_->setObjectName(QStringLiteral("showInFileManager"));
    showFile_->setFlat(true);
    connect(showFile_, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::showInFinder);
    row->addWidget(showFile_);

    connect(&editor_, &ScreenshotEditor::changed, this, &EditorStatusView::refresh);
    refresh();
}

void EditorStatusView::refresh()
{
    const double zoom = editor_.zoom();
    zoomGroup_->setVisible(!editor_.showingSimplify());
    zoomOut_->setEnabled(zoom > EditorZoom::fit);
    zoomIn_->setEnabled(zoom < EditorZoom::maximum);
    fit_->setText(EditorZoom::label(zoom));
    saveState_->setText(saveStateText(editor_));
    showFile_->setVisible(editor_.savedURL().has_value());
}
