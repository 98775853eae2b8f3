// The editor's analyses (text, redaction suggestions, simplify detection) and what becomes
// of their results.
#include "editor/screenshot_editor.h"

#include "editor/editor_host.h"
#include "editor/markup_renderer.h"
#include "recognition/redaction_detection.h"
#include "recognition/simplify_detection.h"
#include "recognition/text_recognition.h"

#include <QPointer>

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
    TextRecognizer* reader = host_.textRecognizer();
    if (!reader) {
        host_.showError(textFailed);
        return;
    }
    recognizingText_ = true;
    emit changed();
    analysis_ = readText(*reader, std::move(bitmap));
}

Task<> ScreenshotEditor::readText(TextRecognizer& reader, QImage bitmap)
{
    const QPointer<ScreenshotEditor> self(this);
    std::optional<QString> text;
    try {
        text = co_await TextRecognition::recognizeText(reader, std::move(bitmap));
    } catch (...) {
    }
    if (!self)
        co_return;
    recognizingText_ = false;
    if (text) {
        recognizedText_ = *text;
        showingText_ = true;
    } else {
        host_.showError(textFailed);
    }
    emit changed();
}

void ScreenshotEditor::suggestRedactions()
{
    if (recognizingText_)
        return;
    const std::optional<QImage> base = baseImage();
    if (!base || base->isNull())
        return;
    // Uncropped and with the annotations: covered text is not suggested again.
    QImage rendered = renderedUncropped(*base, project_.annotations);
    if (rendered.isNull())
        return;
    TextRecognizer* reader = host_.textRecognizer();
    if (!reader) {
        host_.showError(redactionsFailed);
        return;
    }
    recognizingText_ = true;
    emit changed();
    analysis_ = findRedactions(*reader, std::move(rendered));
}

Task<> ScreenshotEditor::findRedactions(TextRecognizer& reader, QImage rendered)
{
    const QPointer<ScreenshotEditor> self(this);
    std::optional<QList<RedactionSuggestion>> found;
    try {
        found = co_await RedactionDetection::suggestions(reader, rendered);
    } catch (...) {
    }
    if (!self)
        co_return;
    recognizingText_ = false;
    if (found) {
        redactions_ = *found;
        redactionImage_ = rendered;
        showingRedactions_ = true;
    } else {
        host_.showError(redactionsFailed);
    }
    emit changed();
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
    TextRecognizer* reader = host_.textRecognizer();
    if (!reader) {
        host_.showError(simplifyFailed);
        return;
    }
    recognizingText_ = true;
    emit changed();
    analysis_ = detectSimplify(*reader, std::move(bitmap), *base);
}

Task<> ScreenshotEditor::detectSimplify(TextRecognizer& reader, QImage bitmap, QImage base)
{
    const QPointer<ScreenshotEditor> self(this);
    std::optional<QList<SimplifyRegion>> found;
    try {
        found = co_await SimplifyDetection::regions(reader, std::move(bitmap));
    } catch (...) {
    }
    if (!self)
        co_return;
    recognizingText_ = false;
    // The picture under the review carries the annotations as they are now.
    const QImage shown = found ? renderedUncropped(base, withoutSimplify(project_.annotations)) : QImage();
    if (found && !shown.isNull()) {
        simplifyRegions_ = *found;
        simplifyImage_ = shown;
        showingSimplify_ = true;
        selecting_ = false;
    } else {
        host_.showError(simplifyFailed);
    }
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
