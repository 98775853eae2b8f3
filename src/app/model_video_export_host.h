#pragma once

#include "video-editor/video_exports.h"

class AppModel;

// The exports' way into the application: the model's error, notice and exporting flag, and
// the library's records.
class ModelVideoExportHost final : public VideoExportHost {
public:
    explicit ModelVideoExportHost(AppModel& model) : model_(model) {}

    void showError(const QString& text) override;
    void showNotice(const QString& text) override;
    void withdrawNotice(const QString& text) override;
    void setExporting(bool exporting) override;
    QString projectFolder(const CaptureProject& project) const override;
    std::optional<CaptureProject> currentProject(const QUuid& id) const override;
    void saveProject(const CaptureProject& project) override;
    QStringList exportFolders() const override;
    void setExportFolders(const QStringList& folders) override;

    // Where the folders of exports in flight are kept.
    static inline const QString foldersKey = QStringLiteral("exportFolders.v1");

private:
    AppModel& model_;
};
