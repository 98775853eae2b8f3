#pragma once

#include "editor/editor_host.h"

class AppModel;

// The screenshot editor's way into the application: the model's error and notice lines, its
// library and clipboard copy, and the shared pinned screenshots.
class ModelEditorHost final : public EditorHost {
public:
    explicit ModelEditorHost(AppModel& model) : model_(model) {}

    void showError(const QString& text) override;
    void showNotice(const QString& text) override;
    std::optional<QImage> libraryImage(const CaptureProject& project) const override;
    std::optional<QString> screenshotsFolder() const override;
    CaptureProject addScreenshot(const QByteArray& bytes, const QString& file, const CaptureProject& project) override;
    bool copyImage(const QImage& image) override;
    void pin(const QImage& image) override;
    void leaveEditor() override;

private:
    AppModel& model_;
};
