// A recording made by the recorder with the tests' sound server, cut in the video editor and
// exported through its sheet and the file dialog, to MP4 and to GIF over files already there;
// both are read back with ffprobe.
#include "export_road_support.h"
#include "model/capture_project.h"
#include "support/event_wait.h"
#include "support/pulse_test_daemon.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_export_view.h"
#include "video-editor/video_exports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "recording_fixture.h"

namespace {

class VideoExportRoad : public RecordingFixture {
protected:
    // Answers the file dialog with `path` as soon as it is up, and agrees to replace the file.
    void answerFileDialog(const QString& path)
    {
        auto* poll = new QTimer(qApp);
        poll->setInterval(50);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                poll->deleteLater();
                return;
            }
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
                // The dialog leaves its name field as it is while that field has the focus.
                if (QWidget* focus = dialog->focusWidget())
                    focus->clearFocus();
                dialog->selectFile(path);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        poll->start();
    }

    VideoExportView* openSheet(EditorOnScreen& editor)
    {
        editor.view().button("export")->click();
        VideoExportView* sheet = nullptr;
        waitUntil([&] { return (sheet = editor.view().findChild<VideoExportView*>()) && sheet->isVisible(); });
        return sheet;
    }
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(VideoExportRoad, RecordingCutInTheEditorExportsToMp4AndGif)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "X11 tests need the display scripts/test starts";
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    client.window(QRect(40, 40, 200, 160), 0xc81e1e);

    Recorder recorder(services());
    runTask(recorder.start(displaySource(), dir.path(), std::nullopt, QString(), false, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return runTask(recorder.elapsed()) >= 4.2; }, 60000));
    const Recorder::Result recorded = runTask(recorder.stop(), 60000);
    ASSERT_TRUE(recorded.files.contains("screen") && recorded.files.contains("microphone"));

    CaptureProject project("Talk", "video", 640, 480);
    project.duration = recorded.duration;
    project.edits.end = recorded.duration;
    project.screen = recorded.files.value("screen");
    project.microphone = recorded.files.value("microphone");

    QTemporaryDir out;
    const QString mp4 = out.filePath("Old.mp4");
    const QString gif = out.filePath("Old.gif");
    for (const QString& path : {mp4, gif}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an older export");
    }

    EditorOnScreen editor(project, dir.path());
    editor.window().show();
    VideoEditorState& state = editor.state();
    ASSERT_TRUE(waitUntil([&] { return state.appeared(); }));
    state.setLoading(false);
    // Trimmed to 0.5–3.5 s with 1.5–2.5 s cut out: 2 s kept.
    CaptureProject cut = state.project();
    cut.edits.start = 0.5;
    cut.edits.end = 3.5;
    cut.edits.removedRanges = QList<RemovedRange>{RemovedRange(1.5, 2.5)};
    state.setProject(cut);
    state.commitAndRebuild();
    ASSERT_DOUBLE_EQ(state.keptDuration(), 2.0);

    VideoExportView* sheet = openSheet(editor);
    ASSERT_TRUE(sheet);
    answerFileDialog(mp4);
    sheet->chooseFileButton()->click();
    ASSERT_TRUE(waitUntil([&] { return state.exporting(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return !state.exporting() && editor.exports().running() == 0; }, 240000));
    ASSERT_TRUE(editor.errors().isEmpty()) << editor.errors().join(" | ").toStdString();
    EXPECT_EQ(editor.notices(), QStringList{"MP4 exported. Use Show in File Manager to find it."});
    EXPECT_EQ(state.project().name, "Old") << "the project takes the file's name";
    EXPECT_EQ(state.exportURL(), std::optional<QString>(mp4));

    const ProbedExport movie = probeExport(mp4);
    EXPECT_EQ(movie.videoCodec, "h264");
    EXPECT_EQ(movie.audioCodec, "aac") << "the microphone is in the movie";
    EXPECT_EQ(QSize(movie.width, movie.height), QSize(640, 480));
    EXPECT_NEAR(movie.duration, 2.0, 0.1) << "only the kept sections, back to back";
    EXPECT_NEAR(movie.videoFrames, 60, 2);

    sheet = openSheet(editor);
    ASSERT_TRUE(sheet);
    sheet->gifButton()->click();
    answerFileDialog(gif);
    sheet->chooseFileButton()->click();
    ASSERT_TRUE(waitUntil([&] { return state.exporting(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return !state.exporting() && editor.exports().running() == 0; }, 240000));
    ASSERT_TRUE(editor.errors().isEmpty()) << editor.errors().join(" | ").toStdString();
    EXPECT_EQ(editor.notices().value(1), "GIF exported. Use Show in File Manager to find it.");
    EXPECT_NE(contents(gif), "an older export");

    const ProbedExport animation = probeExport(gif);
    EXPECT_EQ(animation.videoCodec, "gif");
    EXPECT_TRUE(animation.audioCodec.isEmpty());
    EXPECT_EQ(animation.videoFrames, 20) << "10 frames a second for 2 s";
    ASSERT_EQ(animation.frameDurations.size(), 20);
    for (double delay : animation.frameDurations)
        EXPECT_NEAR(delay, 0.1, 0.001);
    EXPECT_EQ(QSize(animation.width, animation.height), QSize(640, 480));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"Old.gif", "Old.mp4"}))
        << "nothing left beside the exports";
}

} // namespace
