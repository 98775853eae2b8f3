#include "editor/screenshot_editor.h"

#include "editor/editor_host.h"
#include "model/kelv_error.h"
#include "rendering/branding_renderer.h"
#include "rendering/markup_renderer.h"

#include "platform/worker_pool.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

const QString cannotSave = QStringLiteral("The image could not be saved.");

bool isJpegFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

QString messageOf(const std::exception& error)
{
    if (const auto* kelv = dynamic_cast<const KelvError*>(&error))
        return kelv->message();
    return QString::fromUtf8(error.what());
}

} // namespace

ScreenshotEditor::ScreenshotEditor(EditorHost& host, CaptureProject project, QImage previewImage, Clock clock,
                                   QObject* parent)
    : QObject(parent), host_(host), project_(std::move(project)), previewImage_(std::move(previewImage)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

ScreenshotEditor::~ScreenshotEditor()
{
    // A read still running ends on its own; its picture goes nowhere.
    delete pendingOriginal_;
    // An analysis still running stops at its next step instead of working on for nobody.
    analysis_.cancel();
}

void ScreenshotEditor::prepareOnAppear()
{
    startLoadingOriginal();
    savedURL_ = project_.savedImagePath;
    if (savedURL_)
        jpeg_ = isJpegFile(*savedURL_);
    emit changed();
}

EditorUndoEntry ScreenshotEditor::current() const
{
    return {project_.annotations, project_.crop, project_.branding};
}

void ScreenshotEditor::restore(const EditorUndoEntry& entry)
{
    project_.annotations = entry.annotations;
    project_.crop = entry.crop;
    project_.branding = entry.branding;
}

void ScreenshotEditor::pushUndo()
{
    undo_.append(current());
    redo_.clear();
}

void ScreenshotEditor::undo()
{
    if (undo_.isEmpty())
        return;
    const EditorUndoEntry entry = undo_.takeLast();
    redo_.append(current());
    restore(entry);
    afterHistoryStep();
}

void ScreenshotEditor::redo()
{
    if (redo_.isEmpty())
        return;
    const EditorUndoEntry entry = redo_.takeLast();
    undo_.append(current());
    restore(entry);
    afterHistoryStep();
}

void ScreenshotEditor::afterHistoryStep()
{
    selectedID_.reset();
    lastChange_.reset();
    ++simplifyRevision_;
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::mergeEdit(const std::function<void()>& change)
{
    const auto now = clock_();
    if (!lastChange_ || now - *lastChange_ > mergeWindow)
        pushUndo();
    change();
    lastChange_ = now;
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::selectMarkup(const std::optional<QUuid>& id)
{
    selectedID_ = id;
    lastChange_.reset();
    emit changed();
}

std::optional<Markup> ScreenshotEditor::selectedMarkup() const
{
    if (!selectedID_)
        return std::nullopt;
    for (const Markup& markup : project_.annotations) {
        if (markup.id == *selectedID_)
            return markup;
    }
    return std::nullopt;
}

void ScreenshotEditor::addMarkup(const Markup& markup)
{
    pushUndo();
    project_.annotations.append(markup);
    selectedID_ = markup.id;
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::replaceMarkup(const Markup& markup)
{
    pushUndo();
    for (Markup& existing : project_.annotations) {
        if (existing.id == markup.id) {
            existing = markup;
            break;
        }
    }
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::deleteSelected()
{
    if (!selectedMarkup())
        return;
    pushUndo();
    const QUuid id = *selectedID_;
    project_.annotations.removeIf([&](const Markup& m) { return m.id == id; });
    selectedID_.reset();
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::updateCropDraft(const QRectF& rect)
{
    cropDraft_ = rect;
    emit changed();
}

void ScreenshotEditor::applyCrop()
{
    if (!(cropDraft_.width() > 0.01) || !(cropDraft_.height() > 0.01))
        return;
    pushUndo();
    project_.crop = cropDraft_;
    cropping_ = false;
    selecting_ = true;
    zoom_ = 1;
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::resetCrop()
{
    pushUndo();
    project_.crop.reset();
    cropDraft_ = QRectF(0, 0, 1, 1);
    cropping_ = false;
    zoom_ = 1;
    dirty_ = true;
    emit changed();
}

CaptureBranding ScreenshotEditor::branding() const
{
    return project_.branding.value_or(CaptureBranding());
}

void ScreenshotEditor::updateBranding(const CaptureBranding& branding)
{
    mergeEdit([&] { project_.branding = branding; });
}

void ScreenshotEditor::toggleBranding()
{
    setShowingBranding(!showingBranding_);
}

void ScreenshotEditor::setShowingBranding(bool showing)
{
    if (showingBranding_ == showing)
        return;
    showingBranding_ = showing;
    emit changed();
}

void ScreenshotEditor::reportBrandingError(const QString& message)
{
    host_.showError(message);
}

void ScreenshotEditor::setName(const QString& name)
{
    if (project_.name == name)
        return;
    project_.name = name;
    emit changed();
}

void ScreenshotEditor::submitName()
{
    dirty_ = true;
    emit changed();
}

void ScreenshotEditor::setJpeg(bool jpeg)
{
    if (jpeg_ == jpeg)
        return;
    jpeg_ = jpeg;
    emit changed();
}

void ScreenshotEditor::setQuality(double quality)
{
    quality_ = std::clamp(quality, 0.1, 1.0);
    emit changed();
}

// The original is read once per editor, whoever asks first: a large PNG takes a while to
// decode, and the view asks for it before the editor appears.
void ScreenshotEditor::loadOriginal() const
{
    if (loadedOriginal_)
        return;
    if (pendingOriginal_) {
        // Needed before the read ended: waited for (Qt runs it here if no worker took it yet).
        QFutureWatcher<OriginalRead>* watcher = std::exchange(pendingOriginal_, nullptr);
        watcher->disconnect();
        watcher->waitForFinished();
        takeOriginal(watcher->result());
        watcher->deleteLater();
        // The views waiting for the picture show it once the caller is done.
        QMetaObject::invokeMethod(const_cast<ScreenshotEditor*>(this), &ScreenshotEditor::changed,
                                  Qt::QueuedConnection);
        return;
    }
    if (!previewImage_.isNull())
        loadedOriginal_ = previewImage_;
    else
        loadedOriginal_ = libraryImage();
}

void ScreenshotEditor::startLoadingOriginal()
{
    if (loadedOriginal_ || pendingOriginal_)
        return;
    std::function<std::optional<QImage>()> reader;
    if (previewImage_.isNull())
        reader = host_.libraryImageReader(project_);
    if (!reader) {
        loadOriginal();
        return;
    }
    pendingOriginal_ = new QFutureWatcher<OriginalRead>();
    connect(pendingOriginal_, &QFutureWatcherBase::finished, this, [this] {
        QFutureWatcher<OriginalRead>* watcher = std::exchange(pendingOriginal_, nullptr);
        takeOriginal(watcher->result());
        watcher->deleteLater();
        emit changed();
    });
    pendingOriginal_->setFuture(QtConcurrent::run(&workerPool(), [reader = std::move(reader)] {
        OriginalRead read;
        try {
            read.image = reader();
        } catch (const KelvError& error) {
            read.problem = error.message();
        } catch (const std::exception&) {
            read.image.reset();
        }
        return read;
    }));
}

void ScreenshotEditor::takeOriginal(const OriginalRead& read) const
{
    loadedOriginal_ = read.image;
    if (read.problem)
        imageProblem_ = read.problem;
}

std::optional<QImage> ScreenshotEditor::baseImage() const
{
    loadOriginal();
    if (loadedOriginal_ && !loadedOriginal_->isNull())
        return loadedOriginal_;
    if (!previewImage_.isNull())
        return previewImage_;
    return std::nullopt;
}

std::optional<QImage> ScreenshotEditor::libraryImage() const
{
    try {
        return host_.libraryImage(project_);
    } catch (const KelvError& error) {
        imageProblem_ = error.message();
        return std::nullopt;
    }
}

QImage ScreenshotEditor::flattenedImage() const
{
    const QImage base = baseImage().value_or(QImage());
    const QImage flat = MarkupRenderer::render(base, project_.annotations, project_.crop);
    return BrandingRenderer::apply(flat, project_.branding);
}

std::optional<QString> ScreenshotEditor::saveTarget(bool asNew, const QString& fileName)
{
    if (!asNew && savedURL_ && QFileInfo(*savedURL_).fileName() == fileName && isJpegFile(*savedURL_) == jpeg_)
        return savedURL_;
    if (!askSaveLocation_)
        return std::nullopt;
    return askSaveLocation_({QStringLiteral("Save screenshot"), fileName, jpeg_, host_.screenshotsFolder()});
}

void ScreenshotEditor::save(bool asNew)
{
    const QString fileName = project_.exportFileName(jpeg_ ? QStringLiteral("jpg") : QStringLiteral("png"));
    const std::optional<QString> target = saveTarget(asNew, fileName);
    if (!target || target->isEmpty())
        return;

    std::optional<QByteArray> bytes;
    try {
        bytes = MarkupRenderer::imageData(flattenedImage(), jpeg_, quality_);
    } catch (const std::exception&) {
        // Without its redactions and blur the picture must not reach the file.
        bytes.reset();
    }
    if (!bytes || bytes->isEmpty()) {
        host_.showError(cannotSave);
        return;
    }

    CaptureProject record = project_;
    if (asNew || (!project_.savedImagePath && previewImage_.isNull()))
        record.id = QUuid::createUuid();
    CaptureProject stored;
    try {
        stored = host_.addScreenshot(*bytes, *target, record);
    } catch (const std::exception& error) {
        host_.showError(messageOf(error));
        return;
    }
    project_.id = stored.id;
    project_.savedImagePath = stored.savedImagePath;
    project_.savedImageBookmark = stored.savedImageBookmark;
    project_.name = stored.name;
    savedURL_ = *target;
    dirty_ = false;
    host_.showNotice(QStringLiteral("Screenshot saved"));
    emit changed();
}

void ScreenshotEditor::copyImage()
{
    QImage picture;
    try {
        picture = flattenedImage();
    } catch (const std::exception&) {
        host_.showError(
            QStringLiteral("The edited screenshot could not be prepared for copying. Your clipboard is unchanged."));
        return;
    }
    if (host_.copyImage(picture))
        host_.showNotice(QStringLiteral("Edited screenshot copied"));
}

void ScreenshotEditor::pinImage()
{
    QImage picture;
    try {
        picture = flattenedImage();
    } catch (const std::exception&) {
        host_.showError(QStringLiteral("The edited screenshot could not be prepared for pinning. Nothing was pinned."));
        return;
    }
    host_.pin(picture);
}

void ScreenshotEditor::back()
{
    host_.leaveEditor();
}
