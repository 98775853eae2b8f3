#pragma once

#include "model/kelv_error.h"
#include "video-editor/preview_player.h"
#include "video-editor/video_editor_host.h"

#include <QList>
#include <QStringList>

// Notes what the editor asks of the player.
class FakePreviewPlayer final : public PreviewPlayer {
public:
    void replaceCurrentItem(std::optional<PlayerItem> item) override { items.append(item); }
    void play() override { playing = true; }
    void pause() override
    {
        playing = false;
        ++pauses;
    }
    float rate() const override { return playing ? 1.0f : 0.0f; }
    void seek(double seconds, std::function<void(bool)> done = {}) override
    {
        seeks.append(seconds);
        if (done)
            done(true);
    }
    void setTimeObserver(double, std::function<void(double)> t) override { tick = std::move(t); }
    void setRateObserver(std::function<void(float)>) override {}
    void setStatusObserver(std::function<void(ItemStatus)>) override {}
    void setPictureObserver(std::function<void(const QImage&)>) override {}
    ItemStatus itemStatus() const override { return ItemStatus::unknown; }
    std::optional<QString> itemError() const override { return std::nullopt; }

    QList<std::optional<PlayerItem>> items;
    QList<double> seeks;
    std::function<void(double)> tick;
    bool playing = false;
    int pauses = 0;
};

// Records what the editor reports and saves; a save can be made to fail as the library's
// does (no throw, a problem noted).
class FakeVideoEditorHost final : public VideoEditorHost {
public:
    void showError(const QString& text) override { errors.append(text); }
    void showNotice(const QString& text) override { notices.append(text); }
    void saveProject(const CaptureProject& project) override
    {
        if (saveFailure) {
            problem = *saveFailure;
            return;
        }
        saved.append(project);
    }
    QString projectFolder(const CaptureProject&) const override { return folder; }
    void leaveEditor() override { ++left; }
    void setExporting(bool value) override { exporting = value; }
    void showInFileManager(const QString& path) override { shownFiles.append(path); }
    std::optional<TextToolServices> textTools() override { return std::nullopt; }
    VideoFrames* videoFrames() override { return nullptr; }
    MediaReaders* mediaReaders() override { return nullptr; }
    std::optional<QString> openLinkedGuide(const QByteArray& bookmark) override
    {
        openedGuides.append(bookmark);
        return guideProblem;
    }
    void showStepGuide() override { ++guidesShown; }
    double previewFraction() const override { return fraction; }
    void setPreviewFraction(double value) override { fraction = value; }

    QStringList errors;
    QStringList notices;
    QList<CaptureProject> saved;
    std::optional<QString> saveFailure;
    QString problem;
    QString folder = QStringLiteral("/nonexistent/recording.kelvoranrecording");
    int left = 0;
    bool exporting = false;
    QStringList shownFiles;
    QList<QByteArray> openedGuides;
    std::optional<QString> guideProblem;
    int guidesShown = 0;
    double fraction = 0.6;
};

// A recording of `duration` seconds, trimmed to the whole of it.
inline CaptureProject recordingOf(double duration)
{
    CaptureProject project(QStringLiteral("Talk"), QStringLiteral("video"), 1280, 720);
    project.duration = duration;
    project.edits.end = duration;
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    return project;
}
