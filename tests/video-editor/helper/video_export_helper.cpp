// An export in a process of its own, which a test kills while it writes: the recording in
// the package folder given first (its screen.mov of 320 x 180, as many seconds long as the
// third argument says) is exported to the MP4 file given second.
#include "video-editor/real_export_engine.h"
#include "video-editor/video_editor_fakes.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_exports.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    CaptureProject project = recordingOf(args[3].toDouble());
    project.width = 320;
    project.height = 180;
    FakeVideoEditorHost editorHost;
    FakePreviewPlayer player;
    VideoEditorState state(editorHost, player, project);
    state.appear();
    RealExportEngine engine;
    PackageExportHost host;
    host.package = args[1];
    VideoExports exports(engine, host);
    QObject::connect(&exports, &VideoExports::finished, &app, &QCoreApplication::quit);
    exports.start(state, false, args[2]);
    const int result = app.exec();
    return host.errors.isEmpty() ? result : 1;
}
