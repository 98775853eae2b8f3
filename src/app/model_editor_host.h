#pragma once

#include "editor/editor_host.h"

#include <functional>

class AppModel;
class CaptionTranscriber;
class AudioOutput;
class FileManager;
class MediaProbe;
class MediaReaders;
class VideoExports;
class VideoFrames;

// The application's services that editors use; each outlives every editor. Absent ones leave
// their actions without effect (the analyses then report that they could not finish).
struct EditorServices {
    TextRecognizer* recognizer = nullptr;
    FileManager* fileManager = nullptr;
    std::optional<TextToolServices> textTools;
    // What the video editor's timeline reads its thumbnails and waveforms with.
    VideoFrames* videoFrames = nullptr;
    MediaReaders* mediaReaders = nullptr;
    // Opens a recording's guide file in the guide recorder: nothing on success, else the
    // recorder's sentence. Absent while the program has no guide editor.
    std::function<std::optional<QString>(const QByteArray& bookmark)> openLinkedGuide;
    // The video editor's exports, kept by the application so they outlive the editor.
    VideoExports* videoExports = nullptr;
    // Makes the video editor's captions from recorded speech.
    CaptionTranscriber* transcriber = nullptr;
    // What the video editor's preview is composed with and heard through.
    MediaProbe* mediaProbe = nullptr;
    AudioOutput* audioOutput = nullptr;
};

// The screenshot editor's way into the application: the model's error and notice lines, its
// library and clipboard copy, and the shared pinned screenshots.
class ModelEditorHost final : public EditorHost {
public:
    ModelEditorHost(AppModel& model, EditorServices services) : model_(model), services_(std::move(services)) {}

    void showError(const QString& text) override;
    void showNotice(const QString& text) override;
    std::optional<QImage> libraryImage(const CaptureProject& project) const override;
    std::function<std::optional<QImage>()> libraryImageReader(const CaptureProject& project) const override;
    std::optional<QString> screenshotsFolder() const override;
    CaptureProject addScreenshot(const QByteArray& bytes, const QString& file, const CaptureProject& project) override;
    bool copyImage(const QImage& image) override;
    void pin(const QImage& image) override;
    void leaveEditor() override;
    TextRecognizer* textRecognizer() override { return services_.recognizer; }
    std::optional<TextToolServices> textTools() override { return services_.textTools; }
    void showInFileManager(const QString& path) override;

private:
    AppModel& model_;
    EditorServices services_;
};
