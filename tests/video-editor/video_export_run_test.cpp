#include "export_fakes.h"
#include "video_editor_fakes.h"

#include "platform/export_temporary.h"
#include "support/event_wait.h"
#include "support/run_task.h"
#include "support/tiny_disk.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_exports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An editor of a 60 s recording beside the application's exports, with a folder to export
// into that already holds "Old.mp4" and "Old.gif".
struct Fixture {
    Fixture()
    {
        project = recordingOf(60);
        state = std::make_unique<VideoEditorState>(editorHost, player, project);
        state->appear();
        exportHost.library.append(project);
        write(dir.filePath("Old.mp4"), "old movie");
        write(dir.filePath("Old.gif"), "old gif");
    }
    QString destination(bool gif) const { return dir.filePath(gif ? "Old.gif" : "Old.mp4"); }
    bool idle() const { return !state->exporting() && exports.running() == 0 && !exportHost.exporting; }

    QTemporaryDir dir;
    CaptureProject project;
    FakeVideoEditorHost editorHost;
    FakePreviewPlayer player;
    std::unique_ptr<VideoEditorState> state;
    FakeEngine engine;
    FakeExportHost exportHost;
    VideoExports exports{engine, exportHost};
};

TEST(VideoExportRun, CancelledSaveQuestionChangesNothing)
{
    Fixture f;
    const qsizetype saves = f.editorHost.saved.size();
    QString suggested;
    chooseExportDestination(*f.state, f.exports, true, [&](const QString& name, bool gif) -> std::optional<QString> {
        suggested = name;
        EXPECT_TRUE(gif);
        return std::nullopt;
    });
    EXPECT_EQ(suggested, f.project.exportFileName("gif"));
    EXPECT_EQ(f.editorHost.saved.size(), saves) << "no commit";
    EXPECT_TRUE(f.idle());
    EXPECT_TRUE(f.exportHost.flags.isEmpty());
    EXPECT_EQ(f.player.pauses, 0);
    EXPECT_TRUE(f.engine.composed.isEmpty());
}

TEST(VideoExportRun, OutcomesRaiseAndLowerTheFlagsAndReportOnce)
{
    // Each row: the kind, how the engine behaves, and what the user then sees.
    struct Case {
        const char* name;
        bool gif;
        std::function<void(FakeEngine&)> setUp;
        bool cancel;
        std::optional<QString> error;
    };
    const QList<Case> cases{
        {"mp4 delivered", false, [](FakeEngine&) {}, false, std::nullopt},
        {"gif delivered", true, [](FakeEngine&) {}, false, std::nullopt},
        {"composition fails", false,
         [](FakeEngine& e) { e.composeFailure = "This project has no screen recording."; }, false,
         "This project has no screen recording."},
        {"gif exporter fails", true, [](FakeEngine& e) { e.exportFailure = "Could not create GIF."; }, false,
         "Could not create GIF."},
        {"mp4 writer fails", false,
         [](FakeEngine& e) { e.exportFailure = "The movie “%1” could not be written (Input/output error)."; }, false,
         "The movie “Old.mp4” could not be written (Input/output error)."},
        {"no session", false, [](FakeEngine& e) { e.noSession = true; }, false,
         "This recording could not be exported."},
        {"mp4 of 0.05 s", false, [](FakeEngine& e) { e.duration = compositionTimeScale / 20; }, false,
         "Choose at least a short section of video to export."},
        {"mp4 cancelled", false, [](FakeEngine&) {}, true, std::nullopt},
        {"gif cancelled", true, [](FakeEngine&) {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setUp(f.engine);
        const QString destination = f.destination(c.gif);
        const QByteArray old = contents(destination);
        f.state->player().play();

        f.exports.start(*f.state, c.gif, destination);
        const bool engineRuns = !f.engine.paths.isEmpty();
        if (engineRuns) {
            EXPECT_TRUE(f.state->exporting());
            EXPECT_TRUE(f.exportHost.exporting);
            EXPECT_FALSE(f.player.playing) << "the player pauses";
            if (c.cancel)
                f.state->cancelExport();
            else
                f.engine.encoding.open();
        }
        ASSERT_TRUE(waitUntil([&] { return f.idle(); }));

        EXPECT_EQ(f.exportHost.flags, (QList<bool>{true, false})) << "raised once, lowered once";
        const bool delivered = !c.cancel && !c.error;
        EXPECT_EQ(contents(destination), delivered ? f.engine.bytes : old);
        EXPECT_EQ(f.exportHost.errors, c.error ? QStringList{*c.error} : QStringList{});
        EXPECT_EQ(f.exportHost.notices, delivered ? QStringList{c.gif ? "GIF exported. Use Show in File Manager to find it."
                                                                      : "MP4 exported. Use Show in File Manager to find it."}
                                                  : QStringList{});
        EXPECT_EQ(f.state->project().name, delivered ? "Old" : "Talk");
        EXPECT_EQ(f.state->exportURL(), delivered ? std::optional<QString>(destination) : std::nullopt);
        for (const QString& temporary : f.engine.paths) {
            EXPECT_FALSE(QFileInfo::exists(temporary)) << "no temporary file stays: " << temporary.toStdString();
            EXPECT_EQ(QFileInfo(temporary).absolutePath(), f.dir.path()) << "beside the destination";
            EXPECT_TRUE(ExportTemporary::isTemporaryName(QFileInfo(temporary).fileName()));
            EXPECT_EQ(QFileInfo(temporary).suffix(), c.gif ? "gif" : "mp4");
        }
        EXPECT_TRUE(f.exportHost.folders.isEmpty()) << "the folder is forgotten once the export ends";
        if (delivered) {
            EXPECT_EQ(f.editorHost.saved.last().name, "Old") << "the new name is saved";
        }
    }
}

TEST(VideoExportRun, ShortMovieNeverStartsTheEncoder)
{
    Fixture f;
    f.engine.duration = compositionTimeScale / 20;
    f.exports.start(*f.state, false, f.destination(false));
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
    EXPECT_TRUE(f.engine.paths.isEmpty());
    EXPECT_EQ(f.exportHost.errors, QStringList{"Choose at least a short section of video to export."});

    // One tick longer is long enough.
    Fixture g;
    g.engine.duration = compositionTimeScale / 20 + 1;
    g.exports.start(*g.state, false, g.destination(false));
    g.engine.encoding.open();
    ASSERT_TRUE(waitUntil([&] { return g.idle(); }));
    EXPECT_TRUE(g.exportHost.errors.isEmpty());
}

TEST(VideoExportRun, CancelAfterTheEngineFinishedDiscardsSilently)
{
    Fixture f;
    f.exports.start(*f.state, false, f.destination(false));
    ASSERT_EQ(f.engine.encoding.waiting(), 1);
    // The encoder is done and its result queued; the user's Cancel comes first.
    f.engine.encoding.open();
    f.state->cancelExport();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
    EXPECT_EQ(contents(f.destination(false)), "old movie");
    EXPECT_TRUE(f.exportHost.errors.isEmpty());
    EXPECT_TRUE(f.exportHost.notices.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.engine.paths.value(0)));
    EXPECT_EQ(f.state->project().name, "Talk");
}

TEST(VideoExportRun, AnEarlierExportsNoticeGoesWhenTheNextStartsOrIsCancelled)
{
    // Each row: the notice up before, whether the new export is cancelled, and the notice
    // left once it ended.
    struct Case {
        const char* name;
        QString before;
        bool cancel;
        QString after;
    };
    const QString gifDone = "GIF exported. Use Show in File Manager to find it.";
    const QString mp4Done = "MP4 exported. Use Show in File Manager to find it.";
    const QString other = "Screenshot copied to clipboard";
    const QList<Case> cases{
        {"earlier gif, cancelled", gifDone, true, QString()},
        {"earlier mp4, cancelled", mp4Done, true, QString()},
        {"earlier gif, delivered", gifDone, false, mp4Done},
        {"another notice stays", other, true, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.exportHost.showNotice(c.before);
        f.exports.start(*f.state, false, f.destination(false));
        EXPECT_EQ(f.exportHost.notice, c.before == other ? other : QString()) << "while the export runs";
        if (c.cancel)
            f.state->cancelExport();
        else
            f.engine.encoding.open();
        ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
        EXPECT_EQ(f.exportHost.notice, c.after);
    }
}

TEST(VideoExportRun, ProgressFollowsThePollAndTheGifCallback)
{
    Fixture f;
    f.engine.movieProgress = 0.25f;
    f.exports.start(*f.state, false, f.destination(false));
    EXPECT_FLOAT_EQ(f.state->exportProgress(), 0.25f) << "the first reading comes at once";
    f.engine.movieProgress = 0.75f;
    EXPECT_TRUE(waitUntil([&] { return f.state->exportProgress() == 0.75f; }));
    f.engine.encoding.open();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));

    Fixture g;
    g.exports.start(*g.state, true, g.destination(true));
    EXPECT_TRUE(waitUntil([&] { return g.state->exportProgress() == 0.5f; }));
    g.engine.encoding.open();
    ASSERT_TRUE(waitUntil([&] { return g.idle(); }));
    EXPECT_TRUE(waitUntil([&] { return g.state->exportProgress() == 1.0f; }));
}

TEST(VideoExportRun, EditsDuringTheExportAreNotExportedButKeepTheNewName)
{
    Fixture f;
    CaptureProject withOptions = f.state->project();
    withOptions.edits.exportOptions = VideoExportOptions{1920, 60};
    f.state->setProject(withOptions);
    const qsizetype saves = f.editorHost.saved.size();

    f.exports.start(*f.state, false, f.destination(false));
    ASSERT_EQ(f.editorHost.saved.size(), saves + 1) << "the sheet's options are committed first";
    EXPECT_EQ(f.editorHost.saved.last().edits.exportOptions, (VideoExportOptions{1920, 60}));

    CaptureProject later = f.state->project();
    later.edits.start = 12;
    f.state->setProject(later);
    f.state->commit();
    f.engine.encoding.open();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));

    ASSERT_EQ(f.engine.composed.size(), 1);
    EXPECT_EQ(f.engine.composed[0].edits.start, 0) << "what was exported is the project at the start";
    EXPECT_EQ(f.engine.exportOptions[0], (VideoExportOptions{1920, 60}));
    EXPECT_EQ(f.engine.folders[0], "/captures/Talk.kelvoranrecording");
    EXPECT_EQ(f.state->project().edits.start, 12) << "the later edit stays";
    EXPECT_EQ(f.state->project().name, "Old");
    EXPECT_EQ(f.editorHost.saved.last().edits.start, 12);
    EXPECT_EQ(f.editorHost.saved.last().name, "Old");
}

TEST(VideoExportRun, ClosingTheEditorMidExportStillDeliversAndRenamesTheLibraryRecord)
{
    Fixture f;
    f.exports.start(*f.state, false, f.destination(false));
    // Edits after the export began reach the library; then the editor goes.
    CaptureProject later = f.state->project();
    later.edits.start = 7;
    f.state->setProject(later);
    f.state->disappear();
    f.exportHost.library[0] = f.editorHost.saved.last();
    f.state.reset();
    EXPECT_TRUE(f.exportHost.exporting);

    f.engine.encoding.open();
    ASSERT_TRUE(waitUntil([&] { return f.exports.running() == 0; }));
    EXPECT_FALSE(f.exportHost.exporting);
    EXPECT_EQ(contents(f.destination(false)), f.engine.bytes);
    EXPECT_EQ(f.exportHost.notices.size(), 1);
    ASSERT_EQ(f.exportHost.saved.size(), 1);
    EXPECT_EQ(f.exportHost.saved[0].name, "Old");
    EXPECT_EQ(f.exportHost.saved[0].edits.start, 7) << "the library's current record, not the exported copy";
}

TEST(VideoExportRun, ReopenedEditorTakesTheNewName)
{
    Fixture f;
    f.exports.start(*f.state, false, f.destination(false));
    f.state->disappear();
    f.state.reset();
    // The capture opens again while its export runs; its working copy would save the old name.
    FakeVideoEditorHost host;
    FakePreviewPlayer player;
    VideoEditorState reopened(host, player, f.project);
    reopened.appear();
    f.exports.attach(reopened);

    f.engine.encoding.open();
    ASSERT_TRUE(waitUntil([&] { return f.exports.running() == 0; }));
    EXPECT_EQ(reopened.project().name, "Old");
    ASSERT_FALSE(host.saved.isEmpty());
    EXPECT_EQ(host.saved.last().name, "Old");
    EXPECT_TRUE(f.exportHost.saved.isEmpty());
}

TEST(VideoExportRun, ExportingStaysRaisedWhileAnyExportRuns)
{
    Fixture f;
    f.exports.start(*f.state, false, f.destination(false));
    f.state->disappear();
    f.state.reset();
    FakeVideoEditorHost host;
    FakePreviewPlayer player;
    VideoEditorState second(host, player, f.project);
    second.appear();
    f.exports.start(second, true, f.destination(true));
    ASSERT_EQ(f.engine.encoding.waiting(), 2);

    f.engine.encoding.openOne();
    ASSERT_TRUE(waitUntil([&] { return f.exports.running() == 1; }));
    EXPECT_TRUE(f.exportHost.exporting) << "the second export still runs";
    EXPECT_TRUE(second.exporting());
    f.engine.encoding.openOne();
    ASSERT_TRUE(waitUntil([&] { return f.exports.running() == 0; }));
    EXPECT_FALSE(f.exportHost.exporting);
    EXPECT_FALSE(second.exporting());
    EXPECT_EQ(f.exportHost.flags, (QList<bool>{true, false}));
}

TEST(VideoExportRun, DeliveryIntoAReadOnlyFolderLeavesTheOldFileWhole)
{
    TinyDisk disk("size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    Fixture f;
    const QString destination = disk.path() + "/Old.mp4";
    write(destination, "old movie");
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);

    f.exports.start(*f.state, false, destination);
    f.engine.encoding.open();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
    EXPECT_EQ(contents(destination), "old movie");
    ASSERT_EQ(f.exportHost.errors.size(), 1);
    EXPECT_TRUE(f.exportHost.errors[0].contains("Old.mp4")) << f.exportHost.errors[0].toStdString();
    EXPECT_EQ(f.state->project().name, "Talk");
    EXPECT_FALSE(f.state->exportURL());
    EXPECT_FALSE(QFileInfo::exists(f.engine.paths.value(0)));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Old.mp4"});
}

// Files beside a destination as an export cut short leaves them, and others that only look
// alike: another name, a link, a folder, and one an export still writes (it is locked).
struct Leftovers {
    explicit Leftovers(const QString& at) : dir(at)
    {
        const auto named = [](const QString& extension) {
            return ".kelvoran-export-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
        };
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        gone = QStringList{named(".mp4"), named(".gif")};
        kept = QStringList{"kelvoran-export-" + uuid + ".mp4",
                           ".kelvoran-export-" + uuid + ".mp4.part",
                           ".kelvoran-export-" + uuid.toUpper() + ".mp4",
                           ".kelvoran-export-" + uuid + ".mov",
                           ".kelvoran-export-" + uuid.left(8) + ".mp4",
                           ".kelvoran-export-" + uuid + ".mp4\n",
                           ".kelvoran-export-" + uuid + ".gif\n",
                           ".kelvoran-export-" + uuid + ".mp4\r\n",
                           ".kelvoran-export-" + uuid + ".mp4\r",
                           "notes.txt"};
        for (const QString& name : gone + kept)
            write(dir.filePath(name), "left");
        link = named(".mp4");
        QFile::link(dir.filePath("notes.txt"), dir.filePath(link));
        folder = named(".gif");
        dir.mkdir(folder);
        held = named(".mp4");
        write(dir.filePath(held), "still written");
        lock = ::open(QFile::encodeName(dir.filePath(held)).constData(), O_RDONLY | O_CLOEXEC);
        ::flock(lock, LOCK_EX);
    }
    ~Leftovers()
    {
        if (lock >= 0)
            ::close(lock);
    }
    bool removed() const
    {
        return std::none_of(gone.begin(), gone.end(), [this](const QString& n) { return dir.exists(n); });
    }
    // Everything but the leftovers is as it was.
    void expectTheRestUntouched() const
    {
        for (const QString& name : kept)
            EXPECT_EQ(contents(dir.filePath(name)), "left") << name.toStdString();
        EXPECT_TRUE(QFileInfo(dir.filePath(link)).isSymLink());
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir());
        EXPECT_EQ(contents(dir.filePath(held)), "still written");
    }

    QDir dir;
    QStringList gone;
    QStringList kept;
    QString link;
    QString folder;
    QString held;
    int lock = -1;
};

TEST(VideoExportRun, LeftoversBesideTheDestinationGoAtTheNextExportThere)
{
    Fixture f;
    const Leftovers left(f.dir.path());
    f.exports.start(*f.state, false, f.destination(false));
    ASSERT_TRUE(waitUntil([&] { return !f.engine.paths.isEmpty(); }));
    EXPECT_TRUE(left.removed());
    EXPECT_EQ(f.exportHost.folders, QStringList{f.dir.path()}) << "remembered while the export runs";
    f.engine.encoding.open();
    ASSERT_TRUE(waitUntil([&] { return f.idle(); }));
    EXPECT_TRUE(f.exportHost.errors.isEmpty());
    EXPECT_EQ(contents(f.destination(false)), f.engine.bytes);
    left.expectTheRestUntouched();
    EXPECT_TRUE(f.exportHost.folders.isEmpty());
}

TEST(VideoExportRun, LeftoversInTheFoldersOfExportsCutShortGoAtTheStart)
{
    Fixture f;
    QTemporaryDir other;
    const Leftovers left(f.dir.path());
    Leftovers clean(other.path());
    ::close(std::exchange(clean.lock, -1)); // nothing writes there any more
    f.exportHost.folders = QStringList{f.dir.path(), other.path(), other.filePath("gone since")};

    runTask(f.exports.removeLeftovers());
    EXPECT_TRUE(left.removed());
    EXPECT_TRUE(clean.removed());
    EXPECT_FALSE(QFileInfo::exists(other.filePath(clean.held))) << "no longer held: a leftover too";
    left.expectTheRestUntouched();
    EXPECT_EQ(f.exportHost.folders, QStringList{f.dir.path()}) << "a folder stays remembered while a file there is held";
}

TEST(VideoExportRun, KeptLengthIsCountedInWholeTicks)
{
    struct Case {
        double start;
        double end;
        QList<RemovedRange> removed;
        qint64 ticks;
    };
    const QList<Case> cases{
        {2.2, 32.2, {}, 30 * compositionTimeScale},
        {0, 60, {RemovedRange(10.1, 40.1)}, 30 * compositionTimeScale},
        {0, 30.01, {}, 1800600},
        {5, 5, {}, 0},
    };
    for (const Case& c : cases) {
        CaptureProject p = recordingOf(60);
        p.edits.start = c.start;
        p.edits.end = c.end;
        p.edits.removedRanges = c.removed;
        EXPECT_EQ(exportedTicks(p), c.ticks) << c.start << "–" << c.end;
    }
}

} // namespace
