#pragma once

#include "editor/editor_undo_entry.h"
#include "model/capture_project.h"
#include "model/markup_style.h"
#include "model/markup_tool.h"
#include "platform/task.h"
#include "recognition/redaction_suggestion.h"
#include "recognition/simplify_region.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class EditorHost;
class TextRecognizer;
template <typename T>
class QFutureWatcher;

// The state of the editor for one screenshot: a working copy of its project, the undo and
// redo history of its annotations, crop and watermark, the export choices and the unsaved
// flag, with the operations behind the editor's toolbar. The library's copy changes only
// when the user saves. Main thread only; `changed` follows every change of state.
class ScreenshotEditor : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the save panel is asked: a file of the given type, proposed under `fileName`.
    struct SaveQuestion {
        QString title;
        QString fileName;
        bool jpeg = false;
        std::optional<QString> folder; // the panel's own default when absent
    };
    // Answers with the chosen file, or nothing when the user cancelled.
    using SaveLocationAsker = std::function<std::optional<QString>(const SaveQuestion&)>;

    // Inspector edits this close together form one undo step.
    static constexpr std::chrono::milliseconds mergeWindow{700};

    // `previewImage` is the picture of a screenshot not saved yet; null for library captures.
    ScreenshotEditor(EditorHost& host, CaptureProject project, QImage previewImage = {}, Clock clock = {},
                     QObject* parent = nullptr);
    ~ScreenshotEditor() override;

    const CaptureProject& project() const { return project_; }
    const QImage& previewImage() const { return previewImage_; }
    MarkupTool tool() const { return tool_; }
    bool selecting() const { return selecting_; }
    const std::optional<QUuid>& selectedID() const { return selectedID_; }
    const QString& color() const { return color_; }
    const QString& text() const { return text_; }
    double width() const { return width_; }
    double fontSize() const { return fontSize_; }
    double blur() const { return blur_; }
    const MarkupStyle& markupStyle() const { return markupStyle_; }
    bool cropping() const { return cropping_; }
    const QRectF& cropDraft() const { return cropDraft_; }
    bool jpeg() const { return jpeg_; }
    double quality() const { return quality_; }
    double zoom() const { return zoom_; }
    bool showingBranding() const { return showingBranding_; }
    const QList<EditorUndoEntry>& undoStack() const { return undo_; }
    const QList<EditorUndoEntry>& redoStack() const { return redo_; }
    const std::optional<QImage>& loadedOriginal() const { return loadedOriginal_; }
    // Why the library's picture was refused, when it was; it is then no missing picture.
    const std::optional<QString>& imageProblem() const { return imageProblem_; }
    const std::optional<QString>& savedURL() const { return savedURL_; }
    bool dirty() const { return dirty_; }

    // Run each time the editor is shown: the unedited picture (read once per editor, so a
    // picture saved over its own file is not annotated twice), the last saved file and the
    // export format that follows it.
    void prepareOnAppear();
    // Starts reading the unedited picture on a worker thread when the host offers a reading
    // for that (changed() follows once it is in), else reads it now. Whatever needs the
    // picture before the read ends waits for it.
    void startLoadingOriginal();
    bool loadingOriginal() const { return pendingOriginal_ != nullptr; }

    // History.
    void pushUndo();
    void undo();
    void redo();
    bool canUndo() const { return !undo_.isEmpty(); }
    bool canRedo() const { return !redo_.isEmpty(); }

    // Annotations and crop, each one undo step.
    void selectMarkup(const std::optional<QUuid>& id);
    std::optional<Markup> selectedMarkup() const;
    void addMarkup(const Markup& markup);
    void replaceMarkup(const Markup& markup);
    void deleteSelected();
    void updateCropDraft(const QRectF& rect);
    void applyCrop();
    void resetCrop();

    // The watermark: the project's, or the default one when it has none. Quick successive
    // changes merge into one undo step.
    CaptureBranding branding() const;
    void updateBranding(const CaptureBranding& branding);
    void toggleBranding();
    void setShowingBranding(bool showing);
    void reportBrandingError(const QString& message);

    // The name field: typing renames, Return marks the edit as unsaved.
    void setName(const QString& name);
    void submitName();

    void setJpeg(bool jpeg);
    void setQuality(double quality);

    // The palette: modes, tools with their remembered styles, and the crop buttons.
    const QHash<MarkupTool, MarkupStyle>& toolStyles() const { return toolStyles_; }
    void enterSelectMode();
    void selectTool(MarkupTool tool);
    void toggleCrop();
    void cancelCrop();

    // The status bar's zoom, held within 1 (fit) to 16.
    void zoomIn();
    void zoomOut();
    void zoomToFit();

    // The analyses: one at a time per editor, read off the main thread; a result reaches
    // this editor only while it exists. Failures go to the host's error line.
    bool recognizingText() const { return recognizingText_; }
    void recognizeText();
    void suggestRedactions();
    void startSimplify();

    // The recognized-text sheet.
    const QString& recognizedText() const { return recognizedText_; }
    bool showingText() const { return showingText_; }
    void setRecognizedText(const QString& text);
    void closeText();
    // Renames without an undo step; the name is written with the next save.
    void renameCapture(const QString& name);

    // The redaction review.
    const std::optional<QImage>& redactionImage() const { return redactionImage_; }
    const QList<RedactionSuggestion>& redactions() const { return redactions_; }
    bool showingRedactions() const { return showingRedactions_; }
    void applyRedactions(const QList<RedactionSuggestion>& chosen);
    void closeRedactions();

    // The simplify review, shown in place of the canvas. A new revision asks for a fresh review.
    bool showingSimplify() const { return showingSimplify_; }
    int simplifyRevision() const { return simplifyRevision_; }
    const std::optional<QImage>& simplifyImage() const { return simplifyImage_; }
    const QList<SimplifyRegion>& simplifyRegions() const { return simplifyRegions_; }
    QList<Markup> simplifyMarkups() const;
    void applySimplifyMarkups(const QList<Markup>& markups);
    void closeSimplify();

    // Shows the last saved file in the desktop's file manager.
    void showInFinder();

    // The inspector. The effective tool is the selected annotation's, else `tool`.
    MarkupTool effectiveTool() const;
    QString toolHint() const;
    QString selectedText() const;
    // The style the Font, Bold and appearance controls show and write.
    MarkupStyle boundStyle() const;
    void setBoundStyle(const MarkupStyle& style);
    // Text size in pixels of the full image: the selected annotation's, else the editor's.
    double shownFontSize() const;
    // Blur strength in percent: the selected annotation's, else the editor's.
    double shownBlurStrength() const;
    void editText(const QString& text);
    void editFontSize(double pixels);
    void editBlurStrength(double strength);

    // The tool options bar. Each control shows the selected annotation's value, else the
    // default for new annotations; an edit changes that default and the selected annotation.
    QString shownColor() const;
    void editColor(const QString& hex);
    double shownWidth() const;
    void editWidth(double width);
    QString shownMarkerShape() const;
    void editMarkerShape(const QString& shape);
    double shownMagnification() const;
    void editMagnification(double magnification);
    void editBackground(const QString& hex);
    // The magnifier appearance popover, offered only for a selected magnifier.
    bool showingMagnifierSettings() const { return showingMagnifierSettings_; }
    void setShowingMagnifierSettings(bool showing);
    bool canEditMagnifierAppearance() const;
    // Replaces the selected annotation with an edited copy of it.
    void editSelectedMarkup(const Markup& edited);

    // Writes into the selected annotation; quick successive edits merge into one undo step.
    // Without a selected annotation they change nothing.
    void setSelectedText(const QString& text);
    void setSelectedRotation(double degrees);
    void resetSelectedRotation();
    void setSelectedColor(const QString& hex);
    void setSelectedWidth(double width);
    void setSelectedNumberLabel(const QString& label);
    void setSelectedMagnification(double magnification);
    void setSelectedStyle(const MarkupStyle& style);
    // Returns whether an annotation was selected and changed.
    bool updateSelectedMarkup(const std::function<void(Markup&)>& change);

    // The unedited picture, or nothing when it cannot be found.
    std::optional<QImage> baseImage() const;
    // Annotations, crop and watermark applied. Throws KelvError when they cannot be drawn.
    QImage flattenedImage() const;

    // Save (false) writes over the last saved file when name and format still match it and
    // asks otherwise; Save as… (true) always asks and adds a new record.
    void save(bool asNew);
    void copyImage();
    void pinImage();
    void back();

    void setSaveLocationAsker(SaveLocationAsker asker) { askSaveLocation_ = std::move(asker); }

signals:
    void changed();

private:
    // The host's picture; a refusal is kept in imageProblem().
    std::optional<QImage> libraryImage() const;
    void loadOriginal() const;
    struct OriginalRead {
        std::optional<QImage> image;
        std::optional<QString> problem;
    };
    void takeOriginal(const OriginalRead& read) const;
    EditorUndoEntry current() const;
    void restore(const EditorUndoEntry& entry);
    void afterHistoryStep();
    // Pushes an undo step unless the previous inspector edit was within the merge window.
    void mergeEdit(const std::function<void()>& change);
    void applyToSelection(const std::function<void()>& write);
    std::optional<QString> saveTarget(bool asNew, const QString& fileName);
    // The reader for an analysis about to start, marked as running; nothing (and `failure`
    // told) when there is no reader.
    TextRecognizer* beginAnalysis(const QString& failure);
    void endAnalysis(bool succeeded, const QString& failure);

    EditorHost& host_;
    CaptureProject project_;
    QImage previewImage_;
    Clock clock_;
    SaveLocationAsker askSaveLocation_;

    MarkupTool tool_ = MarkupTool::arrow;
    bool selecting_ = false;
    std::optional<QUuid> selectedID_;
    QString color_ = QStringLiteral("FF654F");
    QString text_ = QStringLiteral("Text");
    double width_ = Markup::defaultWidth;
    double fontSize_ = 36;
    double blur_ = 3;
    MarkupStyle markupStyle_;
    bool cropping_ = false;
    QRectF cropDraft_{0, 0, 1, 1};
    bool jpeg_ = false;
    double quality_ = 0.9;
    double zoom_ = 1;
    bool showingBranding_ = false;
    QList<EditorUndoEntry> undo_;
    QList<EditorUndoEntry> redo_;
    // Absent: long ago, so the next inspector edit opens a new step.
    std::optional<std::chrono::steady_clock::time_point> lastChange_;
    mutable std::optional<QImage> loadedOriginal_; // read at most once, on first use
    mutable std::optional<QString> imageProblem_;
    // The read of the original while it runs.
    mutable QFutureWatcher<OriginalRead>* pendingOriginal_ = nullptr;
    std::optional<QString> savedURL_;
    bool dirty_ = false;

    QHash<MarkupTool, MarkupStyle> toolStyles_;
    bool recognizingText_ = false;
    QString recognizedText_;
    bool showingText_ = false;
    std::optional<QImage> redactionImage_;
    QList<RedactionSuggestion> redactions_;
    bool showingRedactions_ = false;
    bool showingSimplify_ = false;
    int simplifyRevision_ = 0;
    std::optional<QImage> simplifyImage_;
    QList<SimplifyRegion> simplifyRegions_;
    Task<> analysis_;
    bool showingMagnifierSettings_ = false;
};
