#include "export_road_support.h"

#include "video-editor/held_preview_player.h"
#include "video-editor/real_export_engine.h"
#include "video-editor/video_editor_host.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_exports.h"

#include <QProcess>
#include <QVBoxLayout>
#include <QWidget>
#include <QStringList>

namespace {

QStringList ffprobe(const QStringList& args)
{
    QProcess p;
    p.start("ffprobe", QStringList{"-v", "error"} + args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The application around the editor and its exports: lines noted, the package folder fixed.
struct Application final : VideoExportHost {
    void showError(const QString& text) override { errors.append(text); }
    void showNotice(const QString& text) override
    {
        notices.append(text);
        notice = text;
    }
    void withdrawNotice(const QString& text) override
    {
        if (notice == text)
            notice.clear();
    }
    void saveProject(const CaptureProject& project) override { record = project; }
    QString projectFolder(const CaptureProject&) const override { return folder; }
    void setExporting(bool value) override { exporting = value; }
    std::optional<CaptureProject> currentProject(const QUuid&) const override { return record; }

    QString folder;
    QStringList errors;
    QStringList notices;
    QString notice; // the line on screen now
    bool exporting = false;
    std::optional<CaptureProject> record;
    VideoExports* exports = nullptr;
};

// The editor owns its host; this one forwards to the shared application.
struct ForwardingHost final : VideoEditorHost {
    explicit ForwardingHost(Application& app) : app(app) {}
    void showError(const QString& text) override { app.showError(text); }
    void showNotice(const QString& text) override { app.showNotice(text); }
    void saveProject(const CaptureProject& project) override { app.saveProject(project); }
    QString projectFolder(const CaptureProject& project) const override { return app.projectFolder(project); }
    void leaveEditor() override {}
    void setExporting(bool) override {}
    void showInFileManager(const QString&) override {}
    std::optional<TextToolServices> textTools() override { return std::nullopt; }
    VideoFrames* videoFrames() override { return nullptr; }
    MediaReaders* mediaReaders() override { return nullptr; }
    std::optional<QString> openLinkedGuide(const QByteArray&) override { return std::nullopt; }
    void showStepGuide() override {}
    double previewFraction() const override { return 0.6; }
    void setPreviewFraction(double) override {}
    VideoExports* videoExports() override { return app.exports; }

    Application& app;
};

} // namespace

struct EditorOnScreen::Parts {
    Application app;
    RealExportEngine engine;
    VideoExports exports{engine, app};
    QWidget window;
    VideoEditorView* view = nullptr;
};

EditorOnScreen::EditorOnScreen(const CaptureProject& project, const QString& folder) : parts_(std::make_unique<Parts>())
{
    parts_->app.folder = folder;
    parts_->app.record = project;
    parts_->app.exports = &parts_->exports;
    auto* layout = new QVBoxLayout(&parts_->window);
    parts_->view = new VideoEditorView(std::make_unique<ForwardingHost>(parts_->app),
                                       std::make_unique<HeldPreviewPlayer>(), project);
    layout->addWidget(parts_->view);
    parts_->window.resize(1100, 760);
}

EditorOnScreen::~EditorOnScreen() = default;

QWidget& EditorOnScreen::window() const
{
    return parts_->window;
}

VideoEditorView& EditorOnScreen::view() const
{
    return *parts_->view;
}

VideoEditorState& EditorOnScreen::state() const
{
    return parts_->view->editor();
}

VideoExports& EditorOnScreen::exports() const
{
    return parts_->exports;
}

const QStringList& EditorOnScreen::errors() const
{
    return parts_->app.errors;
}

const QStringList& EditorOnScreen::notices() const
{
    return parts_->app.notices;
}

const QString& EditorOnScreen::notice() const
{
    return parts_->app.notice;
}

ProbedExport probeExport(const QString& path)
{
    ProbedExport probed;
    const QStringList format = ffprobe({"-show_entries", "format=duration", "-of", "csv=p=0", path});
    probed.duration = format.value(0).trimmed().toDouble();
    for (const QString& line : ffprobe({"-count_frames", "-show_entries",
                                        "stream=codec_type,codec_name,width,height,nb_read_frames", "-of",
                                        "csv=p=0:nk=0", path})) {
        // Fields come in the order ffprobe keeps: codec_name, codec_type, width, height, nb_read_frames.
        QString name, type;
        int width = 0, height = 0, frames = 0;
        for (const QString& field : line.split(',')) {
            const QString key = field.section('=', 0, 0), value = field.section('=', 1);
            if (key == "codec_name")
                name = value;
            else if (key == "codec_type")
                type = value;
            else if (key == "width")
                width = value.toInt();
            else if (key == "height")
                height = value.toInt();
            else if (key == "nb_read_frames")
                frames = value.toInt();
        }
        if (type == "video") {
            probed.videoCodec = name;
            probed.videoFrames = frames;
            probed.width = width;
            probed.height = height;
        } else if (type == "audio") {
            probed.audioCodec = name;
        }
    }
    for (const QString& line :
         ffprobe({"-select_streams", "v", "-show_entries", "frame=pkt_duration_time", "-of", "csv=p=0", path}))
        probed.frameDurations.append(line.trimmed().toDouble());
    return probed;
}
