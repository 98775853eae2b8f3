#include "recovery_fixture.h"

#include "library/recording_recovery.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "support/run_task.h"

#include <cmath>
#include <limits>

namespace {

using namespace RecoveryFixture;

class RecoveryTest : public LibraryTest {
protected:
    FfmpegTrackSalvager salvager;
    QString package = recordings() + "/Demo.kelvoranrecording";

    void SetUp() override { Tracks::get(); }

    CaptureProject recover(const CaptureProject& project, Library& library)
    {
        return runTask(RecordingRecovery::recover(project, library, salvager), 60000);
    }
    QString failure(const CaptureProject& project, Library& library)
    {
        return messageOf([&] { recover(project, library); });
    }
    // The package's files other than what a salvage adds.
    QMap<QString, QByteArray> originals() const
    {
        QMap<QString, QByteArray> files = snapshot(package);
        files.removeIf([](auto it) { return it.key().contains("recovered-") || it.key() == "/project.json"; });
        return files;
    }
};

TEST_F(RecoveryTest, InterruptedPackageBecomesAPlayableRecording)
{
    writePackage(package, interruptedRecording("Demo"));
    auto library = openChosen();
    ASSERT_EQ(library->interrupted().size(), 1);
    const CaptureProject interrupted = library->interrupted().first();
    const QMap<QString, QByteArray> before = originals();

    const CaptureProject recovered = recover(interrupted, *library);

    EXPECT_EQ(recovered.id, interrupted.id);
    EXPECT_EQ(recovered.name, "Demo (recovered)");
    ASSERT_TRUE(recovered.screen && recovered.camera && recovered.microphone && recovered.systemAudio);
    EXPECT_TRUE(isRecoveredName(recovered.screen->name, "screen", "mov")) << recovered.screen->name.toStdString();
    EXPECT_TRUE(isRecoveredName(recovered.camera->name, "camera", "mov"));
    EXPECT_TRUE(isRecoveredName(recovered.microphone->name, "microphone", "m4a"));
    EXPECT_TRUE(isRecoveredName(recovered.systemAudio->name, "system", "m4a"));
    EXPECT_EQ(recovered.camera->offset, 0.2);
    EXPECT_EQ(recovered.microphone->offset, 0.1);
    EXPECT_DOUBLE_EQ(recovered.duration, Tracks::videoSeconds);
    EXPECT_EQ(recovered.edits.start, 0);
    EXPECT_DOUBLE_EQ(recovered.edits.end, Tracks::videoSeconds);
    EXPECT_EQ(recovered.edits.cues, interrupted.edits.cues);
    EXPECT_EQ(recovered.image, interrupted.image);

    // Every new file plays to its end; the originals and the checkpoint are as they were.
    for (const MediaFile& file : {*recovered.screen, *recovered.camera}) {
        EXPECT_EQ(MediaFiles::decodeErrors(package + "/" + file.name), "");
        EXPECT_EQ(MediaFiles::decodedFrames(package + "/" + file.name), 30);
    }
    for (const MediaFile& file : {*recovered.microphone, *recovered.systemAudio})
        EXPECT_EQ(MediaFiles::decodeErrors(package + "/" + file.name), "");
    EXPECT_EQ(originals(), before);
    EXPECT_EQ(recoveredFiles(package).size(), 4);

    EXPECT_TRUE(library->interrupted().isEmpty());
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_EQ(Json::encode(library->projects().first(), Json::Compact), Json::encode(recovered, Json::Compact));
    // The next scan meets a finished recording.
    library->reload();
    EXPECT_TRUE(library->interrupted().isEmpty());
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_EQ(library->projects().first().screen->name, recovered.screen->name);
    EXPECT_TRUE(QFileInfo::exists(package + "/recording-in-progress.json"));
}

TEST_F(RecoveryTest, ScreenOffsetSetsTheTimeline)
{
    struct Case {
        const char* name;
        double offset;
        double start;
        double end;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c :
         {Case{"negative", -0.4, 0, 3.0}, Case{"later", 1.5, 1.5, 4.5}, Case{"not a number", nan, 0, 3.0}}) {
        SCOPED_TRACE(c.name);
        CaptureProject project = interruptedRecording(c.name);
        const QString folder = recordings() + "/" + c.name + ".kelvoranrecording";
        writePackage(folder, project);
        project.screen->offset = c.offset; // JSON holds no NaN: only a record in memory can
        auto library = openChosen();
        const CaptureProject recovered = recover(project, *library);
        EXPECT_EQ(recovered.screen->offset, c.start);
        EXPECT_DOUBLE_EQ(recovered.edits.start, c.start);
        EXPECT_DOUBLE_EQ(recovered.edits.end, c.end);
        EXPECT_DOUBLE_EQ(recovered.duration, c.end);
    }
}

TEST_F(RecoveryTest, CuesEndWithTheScreenTrack)
{
    CaptureProject project = interruptedRecording("Cues (recovered)");
    const LayoutCue kept(2.999, CameraLayout::screen);
    project.edits.cues = {LayoutCue(0, CameraLayout::pip), kept, LayoutCue(3.0, CameraLayout::camera),
                          LayoutCue(7, CameraLayout::pip)};
    writePackage(package, project);
    auto library = openChosen();
    const CaptureProject recovered = recover(project, *library);
    EXPECT_EQ(recovered.edits.cues, (QList<LayoutCue>{project.edits.cues[0], kept}));
    EXPECT_EQ(recovered.name, "Cues (recovered) (recovered)") << "an earlier salvage's name is not special";
}

// Without a camera track every cue goes, whatever the record held.
TEST_F(RecoveryTest, NoCameraLeavesOneScreenCue)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> spoil;
    };
    const QList<Case> cases{
        {"missing", [](const QString& folder) { QFile::remove(folder + "/camera.mov"); }},
        {"unreadable", [](const QString& folder) { writeFile(folder + "/camera.mov", "not a movie"); }},
        {"too short",
         [](const QString& folder) {
             QFile::remove(folder + "/camera.mov");
             putTrack(folder, "short5.mov", "camera.mov");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureProject project = interruptedRecording(c.name);
        const QString folder = recordings() + "/" + c.name + ".kelvoranrecording";
        writePackage(folder, project);
        c.spoil(folder);
        auto library = openChosen();
        const CaptureProject recovered = recover(project, *library);
        EXPECT_FALSE(recovered.camera);
        ASSERT_EQ(recovered.edits.cues.size(), 1);
        EXPECT_EQ(recovered.edits.cues[0].time, 0);
        EXPECT_EQ(recovered.edits.cues[0].layout, CameraLayout::screen);
        EXPECT_EQ(recovered.edits.cues[0].corner, std::nullopt);
        EXPECT_FALSE(project.edits.cues.contains(recovered.edits.cues[0]));
        EXPECT_EQ(recoveredFiles(folder).filter("camera"), QStringList{});
    }
}

TEST_F(RecoveryTest, TracksMustPlayLongerThanFiveHundredths)
{
    CaptureProject project = interruptedRecording("Short");
    project.camera.reset();
    project.microphone.reset();
    project.systemAudio.reset();
    writePackage(package, project);
    QFile::remove(package + "/screen.mov");
    putTrack(package, "short6.mov", "screen.mov");
    putTrack(package, "short5.mov", "camera.mov");
    auto library = openChosen();
    const CaptureProject recovered = recover(project, *library);
    EXPECT_DOUBLE_EQ(recovered.duration, 0.06);
    EXPECT_FALSE(recovered.camera);
    EXPECT_EQ(recoveredFiles(package).size(), 1);

    // A screen of exactly 0.05 s is no screen at all.
    CaptureProject shorter = interruptedRecording("Shorter");
    shorter.camera.reset();
    const QString folder = recordings() + "/Shorter.kelvoranrecording";
    writePackage(folder, shorter);
    QFile::remove(folder + "/screen.mov");
    putTrack(folder, "short5.mov", "screen.mov");
    library->reload();
    EXPECT_EQ(failure(shorter, *library), RecordingRecovery::noScreenMessage);
}

// The camera file is found under its usual name when the record lost its reference.
TEST_F(RecoveryTest, UnreferencedCameraFileIsStillSalvaged)
{
    CaptureProject project = interruptedRecording("Lost camera");
    project.camera.reset();
    writePackage(package, project);
    putTrack(package, "camera.mov", "camera.mov");
    auto library = openChosen();
    const CaptureProject recovered = recover(project, *library);
    ASSERT_TRUE(recovered.camera);
    EXPECT_EQ(recovered.camera->offset, 0);
    EXPECT_TRUE(isRecoveredName(recovered.camera->name, "camera", "mov"));
    EXPECT_EQ(recovered.edits.cues, project.edits.cues);
}

// Only names of files inside the package itself are read.
TEST_F(RecoveryTest, ScreenNameOutsideThePackageIsNoScreen)
{
    writePackage(package, interruptedRecording("Demo"));
    putTrack(recordings(), "screen.mov", "screen.mov");
    putTrack(package + "/sub", "screen.mov", "screen.mov");
    auto library = openChosen();
    const CaptureProject listed = library->interrupted().first();
    for (const QString& name : QStringList{"../screen.mov", "sub/screen.mov", ".", "..", "", package + "/screen.mov"}) {
        SCOPED_TRACE(name.toStdString());
        CaptureProject project = listed;
        project.screen->name = name;
        EXPECT_EQ(failure(project, *library), RecordingRecovery::noScreenMessage);
        EXPECT_EQ(recoveredFiles(package).filter("screen"), QStringList{});
    }
    EXPECT_EQ(library->interrupted().size(), 1);
}

// A checkpoint that does not decode leaves what the files hold: the screen from 0.
TEST_F(RecoveryTest, AnUndecodableCheckpointStillSalvagesTheScreen)
{
    putTrack(package, "screen.mov", "screen.mov");
    putTrack(package, "microphone.m4a", "microphone.m4a");
    writeFile(package + "/recording-in-progress.json", "{\"version\":1,\"id\":\"cut off");
    auto library = openChosen();
    ASSERT_EQ(library->interrupted().size(), 1);
    const QMap<QString, QByteArray> before = originals();

    const CaptureProject recovered = recover(library->interrupted().first(), *library);

    EXPECT_EQ(recovered.name, "Demo (recovered)");
    ASSERT_TRUE(recovered.screen && recovered.microphone);
    EXPECT_EQ(recovered.screen->offset, 0);
    EXPECT_EQ(recovered.microphone->offset, 0);
    EXPECT_FALSE(recovered.camera);
    EXPECT_DOUBLE_EQ(recovered.duration, Tracks::videoSeconds);
    EXPECT_DOUBLE_EQ(recovered.edits.end, Tracks::videoSeconds);
    EXPECT_TRUE(library->interrupted().isEmpty());
    EXPECT_EQ(names(library->projects()), QStringList{"Demo (recovered)"});
    EXPECT_EQ(originals(), before);
}

// The screen's start is held to its own length, so a wild checkpoint cannot make a
// recording last for ages; the others keep theirs, however far off.
TEST_F(RecoveryTest, OnlyTheScreensOffsetIsHeldToItsLength)
{
    CaptureProject project = interruptedRecording("Far");
    project.screen->offset = 1e308;
    project.microphone->offset = 5e300;
    writePackage(package, project);
    auto library = openChosen();
    ASSERT_EQ(library->interrupted().size(), 1);

    const CaptureProject recovered = recover(library->interrupted().first(), *library);

    ASSERT_TRUE(recovered.screen && recovered.microphone && recovered.camera);
    EXPECT_DOUBLE_EQ(recovered.screen->offset, Tracks::videoSeconds);
    EXPECT_DOUBLE_EQ(recovered.duration, 2 * Tracks::videoSeconds);
    EXPECT_DOUBLE_EQ(recovered.edits.start, Tracks::videoSeconds);
    EXPECT_DOUBLE_EQ(recovered.edits.end, 2 * Tracks::videoSeconds);
    EXPECT_EQ(recovered.microphone->offset, 5e300);
    EXPECT_EQ(recovered.camera->offset, 0.2);
}

// Camera and sound start where the checkpoint put them, also past the end of their own
// files or of the screen: moved, the sound would no longer go with the picture.
TEST_F(RecoveryTest, CameraAndSoundKeepTheirCheckpointOffsets)
{
    struct Case {
        const char* name;
        double camera;
        double microphone;
        double system;
        double expectedMicrophone;
    };
    // The screen plays 3 s from 0; the camera 3 s, the sound about 1.5 s from where they start.
    const QList<Case> cases = {
        {"within their tracks", 0.2, 0.1, 1.2, 0.1},
        {"past their own length", 2.9, 1.9, 2.5, 1.9},
        {"past the screen's end", 4.0, 9.0, 3.5, 9.0},
        {"before the start", 0.2, -0.4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureProject project = interruptedRecording(c.name);
        project.camera->offset = c.camera;
        project.microphone->offset = c.microphone;
        project.systemAudio->offset = c.system;
        const QString folder = recordings() + "/" + c.name + ".kelvoranrecording";
        writePackage(folder, project);
        auto library = openChosen();
        std::optional<CaptureProject> listed;
        for (const CaptureProject& p : library->interrupted())
            if (p.id == project.id)
                listed = p;
        ASSERT_TRUE(listed);

        const CaptureProject recovered = recover(*listed, *library);

        ASSERT_TRUE(recovered.camera && recovered.microphone && recovered.systemAudio);
        EXPECT_DOUBLE_EQ(recovered.duration, Tracks::videoSeconds);
        EXPECT_EQ(recovered.camera->offset, c.camera);
        EXPECT_EQ(recovered.microphone->offset, c.expectedMicrophone);
        EXPECT_EQ(recovered.systemAudio->offset, c.system);
        // As saved, and as the next scan reads it back.
        library->reload();
        std::optional<CaptureProject> saved;
        for (const CaptureProject& p : library->projects())
            if (p.id == project.id)
                saved = p;
        ASSERT_TRUE(saved && saved->microphone);
        EXPECT_EQ(saved->microphone->offset, c.expectedMicrophone);
    }
}

TEST_F(RecoveryTest, AudioOnlyKeepsItsFilesAndStaysInterrupted)
{
    writePackage(package, interruptedRecording("Audio only"));
    QFile::remove(package + "/screen.mov");
    QFile::remove(package + "/camera.mov");
    auto library = openChosen();
    const QMap<QString, QByteArray> before = originals();
    const CaptureProject listed = library->interrupted().first();

    EXPECT_EQ(failure(listed, *library), RecordingRecovery::noScreenMessage);
    const QStringList made = recoveredFiles(package);
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(isRecoveredName(made.filter("microphone").value(0), "microphone", "m4a"));
    EXPECT_TRUE(isRecoveredName(made.filter("system").value(0), "system", "m4a"));
    EXPECT_EQ(originals(), before);
    EXPECT_FALSE(QFileInfo::exists(package + "/project.json"));
    EXPECT_EQ(library->interrupted().size(), 1);
    EXPECT_TRUE(library->projects().isEmpty());

    // A second attempt writes under new names and touches nothing of the first.
    EXPECT_EQ(failure(listed, *library), RecordingRecovery::noScreenMessage);
    EXPECT_EQ(recoveredFiles(package).size(), 4);
}

TEST_F(RecoveryTest, FailedSaveIsPassedOnAndChangesNoList)
{
    // In the fallback folder nothing can be saved.
    const QString folder = fallback + "/Recordings/Demo.kelvoranrecording";
    writePackage(folder, interruptedRecording("Demo"));
    auto library = open(std::nullopt);
    ASSERT_EQ(library->interrupted().size(), 1);
    EXPECT_EQ(failure(library->interrupted().first(), *library), "Choose your capture folder in Settings before saving.");
    EXPECT_EQ(library->interrupted().size(), 1);
    EXPECT_TRUE(library->projects().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + "/project.json"));
    EXPECT_EQ(recoveredFiles(folder).size(), 4);
}

} // namespace
