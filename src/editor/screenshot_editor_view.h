#pragma once

#include "model/capture_project.h"

#include <QImage>
#include <QWidget>

#include <memory>

class EditorHost;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class ScreenshotEditor;

// The editor page of the main window: the toolbar over the screenshot. It owns the editor
// state of one screenshot (and the host that state reports to), shows it and forwards every
// action to it; the state lives exactly as long as the page.
class ScreenshotEditorView : public QWidget {
    Q_OBJECT
public:
    // `previewImage`: the picture of a screenshot not saved yet; null for library captures.
    ScreenshotEditorView(std::unique_ptr<EditorHost> host, const CaptureProject& project,
                         const QImage& previewImage = {}, QWidget* parent = nullptr);
    ~ScreenshotEditorView() override;

    ScreenshotEditor& editor() const { return *editor_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class CanvasScroller;

    void refresh();
    QWidget* makeToolbar();

    std::unique_ptr<EditorHost> host_;
    std::unique_ptr<ScreenshotEditor> editor_;
    ScreenshotEditor& state_;
    QAbstractButton* undo_ = nullptr;
    QAbstractButton* redo_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* format_ = nullptr;
    QStackedWidget* main_ = nullptr;
    CanvasScroller* scroller_ = nullptr;
};
