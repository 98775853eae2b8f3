#pragma once

#include "app/model_editor_host.h"
#include "video-editor/video_editor_host.h"
#include "video-editor/video_exports.h"

#include <QPointer>

// The video editor's way into the application: the model's error and notice lines, its
// library, its exporting flag and step-guide request, and the stored preview size.
class ModelVideoEditorHost final : public VideoEditorHost {
public:
    ModelVideoEditorHost(AppModel& model, EditorServices services)
        : model_(model), services_(std::move(services)), exports_(services_.videoExports)
    {
    }
    ~ModelVideoEditorHost() override;

    void showError(const QString& text) override;
    void showNotice(const QString& text) override;
    void saveProject(const CaptureProject& project) override;
    QString projectFolder(const CaptureProject& project) const override;
    void leaveEditor() override;
    void setExporting(bool exporting) override;
    void showInFileManager(const QString& path) override;
    std::optional<TextToolServices> textTools() override { return services_.textTools; }
    VideoFrames* videoFrames() override { return services_.videoFrames; }
    MediaReaders* mediaReaders() override { return services_.mediaReaders; }
    std::optional<QString> openLinkedGuide(const QByteArray& bookmark) override;
    void showStepGuide() override;
    double previewFraction() const override;
    void setPreviewFraction(double fraction) override;
    VideoExports* videoExports() override { return services_.videoExports; }
    CaptionTranscriber* captionTranscriber() override { return services_.transcriber; }
    MediaProbe* mediaProbe() override { return services_.mediaProbe; }

private:
    AppModel& model_;
    EditorServices services_;
    // The editor's own share of the exporting flag, counted with the running exports.
    bool holding_ = false;
    QPointer<VideoExports> exports_;
};
