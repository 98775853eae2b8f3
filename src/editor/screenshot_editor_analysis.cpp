// The editor's analyses (text, redaction suggestions, simplify detection) and what becomes
// of their results.
#include "editor/screenshot_editor.h"

#include "editor/editor_host.h"
#include "recognition/redaction_detection.h"
#include "recognition/simplify_detection.h"
#include "recognition/text_recognition.h"
#include "rendering/markup_renderer.h"

#include <QPointer>

#include <functional>

namespace {

const QString unreadable = QStringLiteral("The screenshot could not be read.");
const QString textFailed = QStringLiteral("Text recognition could not finish. Try another screenshot.");
const QString redactionsFailed =
    QStringLiteral("Redaction suggestions could not finish. You can still draw solid redactions manually.");
const QString simplifyFailed = QStringLiteral("Simplify could not detect text. You can still draw blocks manually.");

QList<Markup> withoutSimplify(const QList<Markup>& marks)
{
    QList<Markup> kept;
    for (const Markup& mark : marks) {
        if (mark.tool != MarkupTool::simplify)
            kept.append(mark);
    }
    return kept;
}

// The picture with `marks` and no crop; null when it cannot be drawn.
QImage renderedUncropped(const QImage& base, const QList<Markup>& marks)
{
    try {
        return MarkupRenderer::render(base, marks, std::nullopt);
    } catch (const std::exception&) {
        return {};
    }
}

// Waits for `reading`, then hands its result (nothing when it failed) to `done`, but only
// while `editor` still exists: a closed editor gets nothing.
template <typename T>
Task<> whenRead(QPointer<ScreenshotEditor> editor, Task<T> reading, std::function<void(std::optional<T>)> done)
{
    std::optional<T> result;
    try {
        result = co_await reading;
    } catch (...) {
    }
    if (editor)
        done(std::move(result));
}

} // namespace

void ScreenshotEditor::recognizeText()
{
    if (recognizingText_)
        return;
    QImage bitmap;
    try {
        bitmap = flattenedImage();
    } catch (const std::exception&) {
        // Unreadable rather than read without its redactions.
    }
    if (bitmap.isNull()) {
        host_.showError(unreadable);
        return;
    }
    TextRecognizer* reader = beginAnalysis(textFailed);
    if (!reader)
        return;
    analysis_ = whenRead<QString>(this, TextRecognition::recognizeText(*reader, std::move(bitmap)),
                                  [this](std::optional<QString> text) {
                                      if (text) {
                                          recognizedText_ = *text;
                                          showingText_ = true;
                                      }
                                      endAnalysis(text.has_value(), textFailed);
                                  });
}

void ScreenshotEditor::suggestRedactions()
{
    if (recognizingText_)
        return;
    const std::optional<QImage> base = baseImage();
    if (!base || base->isNull())
        return;
    // Uncropped and with the annotations: covered text is not suggested again.
    const QImage rendered = renderedUncropped(*base, project_.annotations);
    if (rendered.isNull())
        return;
    TextRecognizer* reader = beginAnalysis(redactionsFailed);
    if (!reader)
        return;
    analysis_ = whenRead<QList<RedactionSuggestion>>(this, RedactionDetection::suggestions(*reader, rendered),
                                                     [this, rendered](std::optional<QList<RedactionSuggestion>> found) {
                                                         if (found) {
                                                             redactions_ = *found;
                                                             redactionImage_ = rendered;
                                                             showingRedactions_ = true;
                                                         }
                                                         endAnalysis(found.has_value(), redactionsFailed);
                                                     });
}

void ScreenshotEditor::startSimplify()
{
    if (recognizingText_)
        return;
    const std::optional<QImage> base = baseImage();
    if (!base || base->isNull())
        return;
    // Earlier blocks left out, so a second run finds the content under them again.
    QImage bitmap = renderedUncropped(*base, withoutSimplify(project_.annotations));
    if (bitmap.isNull())
        return;
    TextRecognizer* reader = beginAnalysis(simplifyFailed);
    if (!reader)
        return;
    analysis_ =
        whenRead<QList<SimplifyRegion>>(this, SimplifyDetection::regions(*reader, std::move(bitmap)),
                                        [this, picture = *base](std::optional<QList<SimplifyRegion>> found) {
                                            // The picture under the review carries the annotations as they are now.
                                            const QImage shown =
                                                found ? renderedUncropped(picture, withoutSimplify(project_.annotations))
                                                      : QImage();
                                            if (found && !shown.isNull()) {
                                                simplifyRegions_ = *found;
                                                simplifyImage_ = shown;
                                                showingSimplify_ = true;
                                                selecting_ = false;
                                            }
                                            endAnalysis(found && !shown.isNull(), simplifyFailed);
                                        });
}

TextRecognizer* ScreenshotEditor::beginAnalysis(const QString& failure)
{
    TextRecognizer* reader = host_.textRecognizer();
    if (!reader) {
        host_.showError(failure);
        return nullptr;
    }
    recognizingText_ = true;
    emit changed();
    return reader;
}

void ScreenshotEditor::endAnalysis(bool succeeded, const QString& failure)
{
    recognizingText_ = false;
    if (!succeeded)
        host_.showError(failure);
    emit changed();
}

void ScreenshotEditor::setRecognizedText(const QString& text)
{
    // Only the sheet shows it, and the sheet made the change: nothing to redraw.
    recognizedText_ = text;
}

void ScreenshotEditor::closeText()
{
    if (!showingText_)
        return;
    showingText_ = false;
    emit changed();
}

void ScreenshotEditor::renameCapture(const QString& name)
{
    project_.name = name;
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::applyRedactions(const QList<RedactionSuggestion>& chosen)
{
    pushUndo();
    for (const RedactionSuggestion& suggestion : chosen) {
        const QRectF& r = suggestion.rect;
        project_.annotations.append(
            Markup(MarkupTool::redact, {r.topLeft(), r.bottomRight()}, QString(), QStringLiteral("000000")));
    }
    selectedID_.reset();
    dirty_ = true;
    showingRedactions_ = false;
    emit changed();
}

void ScreenshotEditor::closeRedactions()
{
    if (!showingRedactions_)
        return;
    showingRedactions_ = false;
    emit changed();
}

QList<Markup> ScreenshotEditor::simplifyMarkups() const
{
    QList<Markup> blocks;
    for (const Markup& mark : project_.annotations) {
        if (mark.tool == MarkupTool::simplify)
            blocks.append(mark);
    }
    return blocks;
}

void ScreenshotEditor::applySimplifyMarkups(const QList<Markup>& markups)
{
    if (markups == simplifyMarkups())
        return;
    pushUndo();
    project_.annotations = withoutSimplify(project_.annotations) + markups;
    selectedID_.reset();
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::closeSimplify()
{
    showingSimplify_ = false;
    selecting_ = true;
    emit changed();
}
