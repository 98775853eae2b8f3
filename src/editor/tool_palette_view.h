#pragma once

#include <QHash>
#include <QWidget>

#include "model/markup_tool.h"

class EditorActionStyle;
class QAbstractButton;
class QProgressBar;
class QPushButton;
class QToolButton;
class ScreenshotEditor;

// The editor's row of modes and tools under its toolbar: Select, one button per annotation
// tool, Crop with its apply, cancel and reset buttons, the analyses and Delete. It shows the
// editor state and hands every press to it.
class ToolPaletteView final : public QWidget {
    Q_OBJECT
public:
    explicit ToolPaletteView(ScreenshotEditor& editor, QWidget* parent = nullptr);

    QAbstractButton* toolButton(MarkupTool tool) const { return tools_.value(tool); }

    // A button showing one of the editor's symbols, with `help` as its tooltip and name.
    static QToolButton* symbolButton(const QString& symbol, const QString& help, const QString& objectName,
                                     int iconSize, QWidget* parent);

private:
    void refresh();
    void highlight(QAbstractButton* button, bool on);

    ScreenshotEditor& editor_;
    EditorActionStyle* plainStyle_;
    EditorActionStyle* onStyle_;
    QAbstractButton* select_;
    QHash<MarkupTool, QAbstractButton*> tools_;
    QAbstractButton* crop_;
    QPushButton* applyCrop_;
    QPushButton* cancelCrop_;
    QPushButton* resetCrop_;
    QAbstractButton* recognize_;
    QAbstractButton* redactions_;
    QProgressBar* spinner_;
    QAbstractButton* delete_;
};
