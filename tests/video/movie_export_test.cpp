// Edited recordings exported to MP4 and decoded back with libavformat.
#include "export_fixtures.h"

#include "decoded_track.h"
#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "support/mp4_boxes.h"
#include "support/run_task.h"
#include "video/video_export_session.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <QFile>

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using ExportFixtures::compose;
using ExportFixtures::cutProject;
using ExportFixtures::package;

// Root mean square of the first channel over [from, to) seconds.
double rms(const DecodedTrack& sound, double from, double to)
{
    const int channels = std::max(sound.channels, 1);
    double sum = 0;
    qint64 count = 0;
    for (size_t i = 0; i < sound.samples.size(); i += size_t(channels)) {
        const double t = sound.firstSampleTime + double(i / size_t(channels)) / sound.sampleRate;
        if (t >= from && t < to) {
            sum += double(sound.samples[i]) * sound.samples[i];
            ++count;
        }
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

// A movie file whose writer lets a test act when a frame is queued.
class WatchedMovie final : public MovieFile {
public:
    WatchedMovie(std::unique_ptr<MovieFile> inner, std::function<void(int)> onFrame, int& frames)
        : inner_(std::move(inner)), onFrame_(std::move(onFrame)), frames_(frames)
    {
    }
    bool append(const MediaSample& sample) override
    {
        if (!sample.image.isNull()) {
            ++frames_;
            if (onFrame_)
                onFrame_(frames_);
        }
        return inner_->append(sample);
    }
    bool finish(double end) override { return inner_->finish(end); }
    void cancel() override { inner_->cancel(); }
    std::optional<QString> error() const override { return inner_->error(); }

private:
    std::unique_ptr<MovieFile> inner_;
    std::function<void(int)> onFrame_;
    int& frames_;
};

class WatchedMovies final : public MovieFiles {
public:
    std::unique_ptr<MovieFile> create(const QString& path, const MovieSettings& settings) override
    {
        frames = 0;
        return std::make_unique<WatchedMovie>(real_.create(path, settings), onFrame, frames);
    }

    std::function<void(int)> onFrame;
    int frames = 0; // queued in the latest file

private:
    FfmpegMovieFiles real_;
};

class MovieExport : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(package().written); }

    // Exports on this thread; the sentence of a failure, or "".
    QString exportTo(const VideoCompositionResult& result, MovieFiles& files)
    {
        VideoExportSession session(readers, files);
        try {
            session.exportNow(result, out());
        } catch (const KelvError& error) {
            return error.message();
        }
        return {};
    }
    QString out() const { return dir.filePath("export.mp4"); }

    QTemporaryDir dir;
    FfmpegMediaReaders readers;
    FfmpegMovieFiles movies;
};

TEST_F(MovieExport, ACutRecordingKeepsItsFramesItsSoundAndPutsTheIndexFirst)
{
    ASSERT_EQ(exportTo(compose(cutProject()), movies), "");

    const DecodedTrack video = decodeTrack(out(), true, 0);
    ASSERT_TRUE(video.readToEnd);
    EXPECT_EQ(video.codec, "h264");
    EXPECT_NEAR(video.duration, 6.0, 1.0 / 30);
    ASSERT_EQ(video.pictures.size(), 180u);
    // Tagged as recordings are: BT.709 primaries and transfer, the BT.601 matrix, video range.
    EXPECT_EQ(video.colorPrimaries, AVCOL_PRI_BT709);
    EXPECT_EQ(video.colorTransfer, AVCOL_TRC_BT709);
    EXPECT_EQ(video.colorSpace, AVCOL_SPC_SMPTE170M);
    EXPECT_LE(video.longestKeyFrameGap(), 60);
    // Output frame k shows the recording's frame at sourceTime(k / 30): both sides of the
    // trim start, the cut and the trim end.
    for (const int k : {0, 1, 59, 60, 61, 179}) {
        const int expected = int(std::lround(ExportFixtures::sourceTime(k / 30.0) * 30));
        EXPECT_EQ(TestClips::readIndex(video.pictures[size_t(k)].image), expected) << "frame " << k;
        EXPECT_NEAR(video.pictures[size_t(k)].pts, k / 30.0, 0.001) << "frame " << k;
    }

    const DecodedTrack sound = decodeTrack(out(), false, 1);
    ASSERT_TRUE(sound.readToEnd);
    EXPECT_EQ(sound.codec, "aac");
    EXPECT_EQ(sound.profile, 1); // AAC-LC
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_NEAR(sound.duration, 6.0, 0.03);
    // The tone at 2.0 s of the recording plays 1 s into the cut; the one at 5.5 s 0.5 s after
    // the cut; the one inside the deleted section nowhere.
    EXPECT_NEAR(sound.onset(), 1.0, 0.005);
    const double full = ExportFixtures::toneAmplitude / std::sqrt(2.0);
    EXPECT_NEAR(rms(sound, 1.1, 1.4), full, 0.05 * full);
    EXPECT_LT(rms(sound, 1.55, 2.45), 0.01);
    EXPECT_NEAR(rms(sound, 2.6, 3.4), full, 0.05 * full);
    EXPECT_LT(rms(sound, 3.55, 5.9), 0.01);

    const QList<Mp4Boxes::Box> boxes = Mp4Boxes::read(out());
    qsizetype moov = -1, mdat = -1;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (boxes[i].type == "moov")
            moov = i;
        if (boxes[i].type == "mdat")
            mdat = i;
    }
    ASSERT_GE(moov, 0);
    ASSERT_GE(mdat, 0);
    EXPECT_LT(moov, mdat);
}

TEST_F(MovieExport, TheMixVolumeScalesTheSound)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float volume;
        double heard; // the share of the tone that comes out
    } cases[] = {{1, 1}, {0.5f, 0.5}, {0, 0}, {nan, 1}, {3, 1}, {-1, 0}};
    const double full = ExportFixtures::toneAmplitude / std::sqrt(2.0);
    for (const auto& c : cases) {
        CaptureProject project = cutProject();
        project.edits.end = 3; // the first section is enough
        project.edits.microphoneVolume = c.volume;
        ASSERT_EQ(exportTo(compose(project), movies), "") << c.volume;
        const DecodedTrack sound = decodeTrack(out(), false, 1);
        ASSERT_EQ(sound.codec, "aac") << c.volume;
        EXPECT_NEAR(rms(sound, 1.1, 1.4), c.heard * full, 0.05 * full + 0.002) << c.volume;
    }
}

TEST_F(MovieExport, SizeFrameRateAndFrameCountFollowTheComposition)
{
    const struct {
        double end;    // trim end, seconds; the trim starts at 0
        qint64 longEdge;
        qint64 frameRate;
        int width, height;
        size_t frames;
    } cases[] = {
        {1.0, 1280, 60, 1280, 720, 60},
        {1.0, 0, 24, 320, 180, 24},
        // 62,000 ticks at 30 fps is exactly 31 frames, though 62000 / 60000 × 30 is not.
        {62000.0 / 60000.0, 0, 30, 320, 180, 31},
    };
    for (const auto& c : cases) {
        CaptureProject project = cutProject();
        project.edits.start = 0;
        project.edits.end = c.end;
        project.edits.removedRanges.reset();
        ASSERT_EQ(exportTo(compose(project, VideoExportOptions{c.longEdge, c.frameRate}), movies), "");
        const DecodedTrack video = decodeTrack(out(), false, 0);
        EXPECT_EQ(video.width, c.width) << c.frameRate;
        EXPECT_EQ(video.height, c.height) << c.frameRate;
        ASSERT_EQ(video.pictures.size(), c.frames) << c.frameRate;
        EXPECT_NEAR(video.pictures[1].pts - video.pictures[0].pts, 1.0 / double(c.frameRate), 0.0005);
        EXPECT_NEAR(video.duration, c.end, 0.001) << c.frameRate;
    }
}

TEST_F(MovieExport, ACancelledExportStopsWithinOneFrame)
{
    WatchedMovies files;
    VideoExportSession session(readers, files);
    files.onFrame = [&session](int frame) {
        if (frame == 10)
            session.cancelExport();
    };
    const Task<void> task = session.exportTo(compose(cutProject()), out());
    ASSERT_TRUE(waitUntilDone(task, 120000));
    EXPECT_THROW(task.result(), TaskCancelled);
    EXPECT_EQ(files.frames, 10);
    EXPECT_LT(session.progress(), 0.1f);
}

TEST_F(MovieExport, ProgressCountsFramesDone)
{
    WatchedMovies files;
    VideoExportSession session(readers, files);
    QList<float> seen;
    files.onFrame = [&](int) { seen.append(session.progress()); };
    CaptureProject project = cutProject();
    project.edits.end = 2;
    session.exportNow(compose(project), out());
    // Before frame k + 1 is queued, k of 30 are done.
    ASSERT_EQ(seen.size(), 30);
    EXPECT_FLOAT_EQ(seen[0], 0);
    EXPECT_FLOAT_EQ(seen[15], 15 / 30.0f);
    VideoExportSession second(readers, files);
    files.onFrame = nullptr;
    second.exportNow(compose(project), out());
    EXPECT_EQ(second.progress(), 1.0f);
}

TEST_F(MovieExport, AFileThatVanishesOrBreaksMidExportFailsWithItsSentence)
{
    const struct {
        const char* what;
        std::function<void(const QString&)> spoil;
    } cases[] = {
        {"removed", [](const QString& path) { QFile::remove(path); }},
        {"overwritten",
         [](const QString& path) {
             QFile file(path);
             if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                 file.write("not a movie any more\n");
         }},
    };
    for (const auto& c : cases) {
        // The camera first shows 3 s in, so its file is first opened then.
        const QString camera = package().dir.filePath(QStringLiteral("camera-%1.mov").arg(c.what));
        QFile::remove(camera);
        ASSERT_TRUE(QFile::copy(package().dir.filePath("camera.mov"), camera));
        CaptureProject project = cutProject();
        project.edits.start = 0;
        project.edits.end = 5;
        project.edits.removedRanges.reset();
        project.camera = MediaFile{QFileInfo(camera).fileName(), 3};
        project.edits.cues = {LayoutCue(0, CameraLayout::pip)};
        const VideoCompositionResult result = compose(project);

        WatchedMovies files;
        files.onFrame = [&](int frame) {
            if (frame == 10)
                c.spoil(camera);
        };
        const QString sentence = exportTo(result, files);
        EXPECT_THAT(sentence.toStdString(), testing::HasSubstr(QFileInfo(camera).fileName().toStdString())) << c.what;
        EXPECT_EQ(files.frames, 90) << c.what; // 3 s of frames, then the camera's first
    }
}

TEST_F(MovieExport, AFolderThatCannotTakeTheFileIsNamed)
{
    VideoExportSession session(readers, movies);
    try {
        session.exportNow(compose(cutProject()), dir.filePath("missing/export.mp4"));
        FAIL() << "exported into a missing folder";
    } catch (const KelvError& error) {
        EXPECT_EQ(error.message(), "The movie “export.mp4” could not be created (No such file or directory).");
    }
}

} // namespace
