#pragma once

#include "model/capture_project.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class AnnotationInspectorPanel;
class PopoverPanel;
class ScreenshotBrandingControls;
class EditorHost;
class EditorStatusView;
class MarkupCanvas;
class OCRResultView;
class QScrollArea;
class QSlider;
class RedactionReview;
class SimplifyReview;
class ToolPaletteView;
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
    ToolPaletteView& palette() const { return *palette_; }
    AnnotationInspectorPanel& inspector() const { return *inspector_; }
    EditorStatusView& statusBar() const { return *status_; }
    // The sheets and the simplify review while they are shown.
    OCRResultView* textSheet() const;
    RedactionReview* redactionSheet() const;
    SimplifyReview* simplifyReview() const;
    // The Branding popover's content while the popover is open.
    ScreenshotBrandingControls* brandingControls() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class ZoomArea;

    void refresh();
    QWidget* makeToolbar();
    void addEditingKeys();
    QWidget* makeJpegRow();
    void showSheets();
    void showSimplify();
    void showBranding();

    std::unique_ptr<EditorHost> host_;
    std::unique_ptr<ScreenshotEditor> editor_;
    ScreenshotEditor& state_;
    QAbstractButton* undo_ = nullptr;
    QAbstractButton* redo_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* format_ = nullptr;
    QStackedWidget* main_ = nullptr;
    QLabel* missingTitle_ = nullptr; // the missing picture page's sentence
    QLabel* opening_ = nullptr;      // over the canvas while the picture is read
    MarkupCanvas* display_ = nullptr;
    ZoomArea* canvasArea_ = nullptr;
    ToolPaletteView* palette_ = nullptr;
    AnnotationInspectorPanel* inspector_ = nullptr;
    EditorStatusView* status_ = nullptr;
    QWidget* jpegRow_ = nullptr;
    QSlider* quality_ = nullptr;
    QLabel* qualityValue_ = nullptr;
    QPointer<OCRResultView> textSheet_;
    QPointer<RedactionReview> redactionSheet_;
    QPointer<SimplifyReview> simplifyReview_;
    int simplifyRevision_ = -1;
    QAbstractButton* brandingButton_ = nullptr;
    QPointer<PopoverPanel> brandingPopover_;
    ScreenshotBrandingControls* brandingControls_ = nullptr;
};
