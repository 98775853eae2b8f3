#include "app/model_video_editor_host.h"

#include "app/app_model.h"
#include "library/library.h"
#include "platform/defaults.h"
#include "platform/file_manager.h"
#include "ui/settings_keys.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_exports.h"

void ModelVideoEditorHost::showError(const QString& text)
{
    model_.setError(text);
}

void ModelVideoEditorHost::showNotice(const QString& text)
{
    model_.setNotice(text);
}

void ModelVideoEditorHost::saveProject(const CaptureProject& project)
{
    model_.library().update(project);
}

QString ModelVideoEditorHost::projectFolder(const CaptureProject& project) const
{
    return model_.library().folder(project);
}

void ModelVideoEditorHost::leaveEditor()
{
    model_.setSelection({});
}

ModelVideoEditorHost::~ModelVideoEditorHost()
{
    if (holding_ && exports_)
        exports_->release();
}

void ModelVideoEditorHost::setExporting(bool exporting)
{
    // With exports kept by the application the flag is a count: an editor leaving, or one
    // export ending, must not lower it while another export still runs.
    VideoExports* exports = exports_;
    if (!services_.videoExports) {
        model_.setExporting(exporting);
        return;
    }
    if (exporting == holding_)
        return;
    holding_ = exporting;
    if (!exports)
        return;
    if (exporting)
        exports->hold();
    else
        exports->release();
}

void ModelVideoEditorHost::showInFileManager(const QString& path)
{
    if (services_.fileManager)
        services_.fileManager->showItem(path);
}

std::optional<QString> ModelVideoEditorHost::openLinkedGuide(const QByteArray& bookmark)
{
    if (!services_.openLinkedGuide)
        return QStringLiteral("Step guides are not available in this version yet.");
    return services_.openLinkedGuide(bookmark);
}

void ModelVideoEditorHost::showStepGuide()
{
    model_.setShowStepGuide(true);
}

double ModelVideoEditorHost::previewFraction() const
{
    const Defaults& defaults = model_.defaults();
    // Read with its default in place until first written.
    if (!defaults.contains(SettingsKeys::walkthroughPreviewFraction))
        return VideoEditorState::defaultFraction;
    return defaults.real(SettingsKeys::walkthroughPreviewFraction);
}

void ModelVideoEditorHost::setPreviewFraction(double fraction)
{
    model_.defaults().setReal(SettingsKeys::walkthroughPreviewFraction, fraction);
}
