#include "app/model_editor_host.h"

#include "app/app_model.h"
#include "capture/pinned_screenshot.h"
#include "library/library.h"
#include "platform/file_manager.h"

#include <QDir>

void ModelEditorHost::showError(const QString& text)
{
    model_.setError(text);
}

void ModelEditorHost::showNotice(const QString& text)
{
    model_.setNotice(text);
}

std::optional<QImage> ModelEditorHost::libraryImage(const CaptureProject& project) const
{
    return model_.library().picture(project);
}

std::function<std::optional<QImage>()> ModelEditorHost::libraryImageReader(const CaptureProject& project) const
{
    return [path = model_.library().thumbnailFile(project)] { return Library::openPicture(path); };
}

std::optional<QString> ModelEditorHost::screenshotsFolder() const
{
    const Library& library = model_.library();
    if (!library.locationChosen())
        return std::nullopt;
    const QString folder = QDir(library.root()).filePath(QStringLiteral("Screenshots"));
    // The save panel opens there, also before the first screenshot was stored.
    QDir().mkpath(folder);
    return folder;
}

CaptureProject ModelEditorHost::addScreenshot(const QByteArray& bytes, const QString& file, const CaptureProject& project)
{
    return model_.library().addScreenshot(bytes, file, project);
}

bool ModelEditorHost::copyImage(const QImage& image)
{
    return model_.copyImage(image);
}

void ModelEditorHost::pin(const QImage& image)
{
    PinnedScreenshot::shared().pin(image);
}

void ModelEditorHost::leaveEditor()
{
    model_.setEditingClipboardPreview(false);
    model_.setSelection({});
}

void ModelEditorHost::showInFileManager(const QString& path)
{
    if (services_.fileManager)
        services_.fileManager->showItem(path);
}
