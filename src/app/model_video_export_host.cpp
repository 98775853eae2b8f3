#include "app/model_video_export_host.h"

#include "app/app_model.h"
#include "library/library.h"
#include "platform/defaults.h"

#include <QJsonArray>

void ModelVideoExportHost::showError(const QString& text)
{
    model_.setError(text);
}

void ModelVideoExportHost::showNotice(const QString& text)
{
    model_.setNotice(text);
}

void ModelVideoExportHost::withdrawNotice(const QString& text)
{
    if (model_.notice() == text)
        model_.setNotice(QString());
}

void ModelVideoExportHost::setExporting(bool exporting)
{
    model_.setExporting(exporting);
}

QString ModelVideoExportHost::projectFolder(const CaptureProject& project) const
{
    return model_.library().folder(project);
}

std::optional<CaptureProject> ModelVideoExportHost::currentProject(const QUuid& id) const
{
    for (const CaptureProject& project : model_.library().projects()) {
        if (project.id == id)
            return project;
    }
    return std::nullopt;
}

void ModelVideoExportHost::saveProject(const CaptureProject& project)
{
    model_.library().update(project);
}

QStringList ModelVideoExportHost::exportFolders() const
{
    QStringList folders;
    for (const QJsonValue& folder : model_.defaults().json(foldersKey).toArray()) {
        if (folder.isString() && !folder.toString().isEmpty())
            folders.append(folder.toString());
    }
    return folders;
}

void ModelVideoExportHost::setExportFolders(const QStringList& folders)
{
    if (folders.isEmpty())
        model_.defaults().remove(foldersKey);
    else
        model_.defaults().setJson(foldersKey, QJsonArray::fromStringList(folders));
    // On the disk before the export writes anything: a kill a moment later must not lose it.
    model_.defaults().sync();
}
