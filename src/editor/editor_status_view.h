#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class ScreenshotEditor;

// The editor's bottom row: the zoom steps and Fit, whether the capture is saved, and the way
// to its file in the file manager.
class EditorStatusView final : public QWidget {
    Q_OBJECT
public:
    explicit EditorStatusView(ScreenshotEditor& editor, QWidget* parent = nullptr);

private:
    void refresh();

    ScreenshotEditor& editor_;
    QWidget* zoomGroup_;
    QAbstractButton* zoomOut_;
    QPushButton* fit_;
    QAbstractButton* zoomIn_;
    QLabel* saveState_;
    QPushButton* showFile_;
};
