#include "app/app_model.h"
#include "app/model_video_editor_host.h"
#include "app/model_video_export_host.h"
#include "capture/capture_service.h"
#include "library/library.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"
#include "support/event_wait.h"
#include "support/fake_screen_capture.h"
#include "video-editor/video_export_engine.h"
#include "video-editor/video_exports.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Never reached: these tests only hold and release the flag.
struct IdleEngine final : VideoExportEngine {
    Task<VideoCompositionResult> compose(CaptureProject, QString, VideoExportOptions) override
    {
        throw KelvError("unused");
    }
    std::unique_ptr<MovieExport> makeMovieExport() override { return nullptr; }
    Task<void> exportGIF(VideoCompositionResult, QString, std::function<void(float)>, std::stop_token) override
    {
        throw KelvError("unused");
    }
};

struct Application {
    Application() : library(temp.path(), defaults, temp.filePath("Legacy")), model(defaults, services())
    {
        editorServices.videoExports = &exports;
    }
    AppModel::Services services()
    {
        AppModel::Services s;
        s.library = &library;
        s.capture = &capture;
        return s;
    }

    QTemporaryDir temp;
    MemoryDefaults defaults;
    Library library;
    // The model's screenshot flow needs one, though these tests take no screenshot.
    FakeScreenCapture screen;
    FakeMediaAccess media;
    CaptureService capture{screen, screen, media, defaults};
    AppModel model;
    IdleEngine engine;
    ModelVideoExportHost exportHost{model};
    VideoExports exports{engine, exportHost};
    EditorServices editorServices;
};

TEST(VideoExportsBinding, ExportingStaysRaisedUntilTheLastEditorAndExportLetGo)
{
    Application app;
    auto first = std::make_unique<ModelVideoEditorHost>(app.model, app.editorServices);
    ModelVideoEditorHost second(app.model, app.editorServices);

    first->setExporting(true);
    second.setExporting(true);
    second.setExporting(true);
    EXPECT_TRUE(app.model.exporting());
    second.setExporting(false);
    EXPECT_TRUE(app.model.exporting()) << "the first editor still exports";
    second.setExporting(false);
    EXPECT_TRUE(app.model.exporting()) << "a second release of one editor counts once";

    app.exports.hold(); // an export the application keeps running
    first.reset();      // its editor closes mid-export
    EXPECT_TRUE(app.model.exporting());
    app.exports.release();
    EXPECT_FALSE(app.model.exporting());
    EXPECT_EQ(app.exports.running(), 0);
}

TEST(VideoExportsBinding, RenameReachesTheLibrarysCurrentRecord)
{
    Application app;
    ASSERT_TRUE(waitUntil([&] { return !app.library.loading(); }));
    CaptureProject recording("Talk", "video", 320, 240);
    recording.duration = 10;
    recording.edits.end = 10;
    app.library.prepareFolder(recording);
    app.library.update(recording);
    recording.edits.start = 4; // edited after an export began
    app.library.update(recording);

    std::optional<CaptureProject> current = app.exportHost.currentProject(recording.id);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->edits.start, 4);
    EXPECT_EQ(app.exportHost.projectFolder(recording), app.library.folder(recording));
    current->name = "Old";
    app.exportHost.saveProject(*current);
    ASSERT_EQ(app.library.projects().size(), 1);
    EXPECT_EQ(app.library.projects()[0].name, "Old");
    EXPECT_EQ(app.library.projects()[0].edits.start, 4);
    EXPECT_FALSE(app.exportHost.currentProject(QUuid::createUuid()));
}

} // namespace
