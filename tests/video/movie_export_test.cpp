// Edited recordings exported to MP4 and decoded back with libavformat.
#include "export_fixtures.h"

#include "decoded_track.h"
#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "support/mp4_boxes.h"
#include "support/run_task.h"
#include "video/composition_renderer.h"
#include "video/video_export_session.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <QFile>
#include <QProcess>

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
    WatchedMovie(std::unique_ptr<MovieFile> inner, std::function<void(int)> onFrame, int& frames, int& decoded)
        : inner_(std::move(inner)), onFrame_(std::move(onFrame)), frames_(frames), decoded_(decoded)
    {
    }
    bool append(const MediaSample& sample) override
    {
        if (sample.isVideo()) {
            ++frames_;
            if (!sample.picture.isNull())
                ++decoded_;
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
    int& decoded_;
};

class WatchedMovies final : public MovieFiles {
public:
    std::unique_ptr<MovieFile> create(const QString& path, const MovieSettings& settings) override
    {
        frames = 0;
        decoded = 0;
        return std::make_unique<WatchedMovie>(real_.create(path, settings), onFrame, frames, decoded);
    }

    std::function<void(int)> onFrame;
    int frames = 0;  // queued in the latest file
    int decoded = 0; // of them, handed on as decoded pictures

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

// The share of pixels of `a` that differ from `b` by more than `by` in some channel.
double shareDiffering(const QImage& a, const QImage& b, int by)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 1;
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > by || std::abs(qGreen(p[col]) - qGreen(q[col])) > by
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > by)
                ++differing;
    }
    return double(differing) / (double(x.width()) * x.height());
}

TEST_F(MovieExport, FramesHandedOnAsDecodedAreTheFramesNothingIsDrawnOn)
{
    enum class Decoded { all, some, none };
    const struct {
        const char* name;
        std::function<void(CaptureProject&)> edit;
        std::optional<VideoExportOptions> options;
        Decoded decoded;
    } cases[] = {
        {"plain", [](CaptureProject&) {}, {}, Decoded::all},
        {"click highlights",
         [](CaptureProject& p) {
             ClickEffects effects;
             effects.enabled = true;
             p.edits.clickEffects = effects;
             p.clicks = QList<RecordedClick>{RecordedClick{0.5, 0.3, 0.4, 1}, RecordedClick{1.3, 0.7, 0.6, 1}};
         },
         {},
         Decoded::some},
        {"a zoom", [](CaptureProject& p) { p.edits.zoomMarkers = QList<ZoomMarker>{ZoomMarker(0.5, 1.5)}; }, {},
         Decoded::some},
        {"a walkthrough note",
         [](CaptureProject& p) {
             p.edits.walkthrough = QList<WalkthroughCue>{WalkthroughCue(1.0, 1.5, QStringLiteral("Look here"), false)};
         },
         {},
         Decoded::some},
        {"the camera in a corner",
         [](CaptureProject& p) {
             p.camera = MediaFile{"camera.mov", 0};
             p.edits.cues = {LayoutCue(0, CameraLayout::pip)};
         },
         {},
         Decoded::none},
        {"a larger canvas", [](CaptureProject&) {}, VideoExportOptions{1280, 30}, Decoded::none},
    };
    for (const auto& c : cases) {
        CaptureProject project = cutProject();
        project.edits.start = 0;
        project.edits.end = 2;
        project.edits.removedRanges.reset();
        c.edit(project);
        const VideoCompositionResult result = compose(project, c.options);
        WatchedMovies files;
        ASSERT_EQ(exportTo(result, files), "") << c.name;
        const int frames = files.frames;
        const int decoded = files.decoded;
        ASSERT_EQ(frames, 60) << c.name;
        if (c.decoded == Decoded::all) {
            EXPECT_EQ(decoded, frames) << c.name;
        } else if (c.decoded == Decoded::some) {
            EXPECT_TRUE(decoded > 0 && decoded < frames) << c.name << ": " << decoded;
        } else {
            EXPECT_EQ(decoded, 0) << c.name;
        }

        // Every frame shows what the composed frame shows, however it reached the encoder.
        const DecodedTrack video = decodeTrack(out(), true, 0);
        ASSERT_EQ(video.pictures.size(), size_t(frames)) << c.name;
        CompositionRenderer composed(readers, result.asset, result.video);
        for (int k = 0; k < frames; ++k) {
            const QImage expected = composed.render(qint64(k) * compositionTimeScale / 30);
            EXPECT_LT(shareDiffering(video.pictures[size_t(k)].image, expected, 48), 0.002) << c.name << " frame " << k;
        }
    }
}

// Bars of known colours, none near the ends of the range. A wrong matrix moves the strong
// colours by 10 to 30 levels, a wrong range the light and dark ones by 9 to 15.
const QList<QColor> barColors = {QColor(200, 200, 200), QColor(200, 200, 40), QColor(40, 200, 200),
                                 QColor(40, 200, 40),   QColor(200, 40, 200), QColor(200, 40, 40),
                                 QColor(40, 40, 200),   QColor(60, 60, 60)};

QImage colorBars(QSize size)
{
    QImage bars(size, QImage::Format_RGB32);
    const int width = size.width() / int(barColors.size());
    for (int i = 0; i < barColors.size(); ++i)
        for (int y = 0; y < size.height(); ++y)
            for (int x = i * width; x < (i + 1) * width; ++x)
                bars.setPixel(x, y, barColors[i].rgb());
    return bars;
}

TEST_F(MovieExport, ColourBarsComeBackInTheirColoursFromEveryMatrixAndRange)
{
    // One second of bars written as the recorder writes a track, and as other programs store
    // them: BT.709, and BT.601 over the full range of values.
    const QSize size(320, 180);
    const QImage bars = colorBars(size);
    FfmpegTrackFiles tracks;
    ASSERT_TRUE(TestClips::writeVideo(dir.filePath("recorded.mov"), {size, 30, 30, 0}, bars, tracks));
    ASSERT_TRUE(bars.save(dir.filePath("bars.png")));
    const struct {
        const char* file;
        const char* scale;
        QStringList tags;
    } stored[] = {
        {"bt709.mov", "scale=out_color_matrix=bt709:out_range=tv", {"-colorspace", "bt709", "-color_range", "tv"}},
        {"full.mov", "scale=out_color_matrix=bt601:out_range=pc", {"-colorspace", "smpte170m", "-color_range", "pc"}},
    };
    for (const auto& c : stored) {
        QStringList args = {"-v", "error", "-y", "-loop", "1", "-framerate", "30", "-i", dir.filePath("bars.png"),
                            "-frames:v", "30", "-vf", QString::fromLatin1(c.scale) + ",format=yuv420p"};
        args << c.tags << QStringList{"-c:v", "libx264", "-crf", "12", dir.filePath(c.file)};
        ASSERT_EQ(QProcess::execute("ffmpeg", args), 0) << c.file;
    }

    for (const char* file : {"recorded.mov", "bt709.mov", "full.mov"}) {
        for (const bool captioned : {false, true}) {
            CaptureProject project("Bars", "video", size.width(), size.height());
            project.duration = 1;
            project.edits.end = 1;
            project.screen = MediaFile{file, 0};
            // A caption along the bottom: every frame is drawn rather than handed on.
            if (captioned) {
                project.edits.captionsEnabled = true;
                project.edits.captions = QList<VideoCaption>{VideoCaption(0, 1, QStringLiteral("Over the bars"))};
            }
            FfmpegMediaProbe probe;
            const VideoCompositionResult result =
                VideoComposer::composeNow(probe, project, dir.path(), true, VideoExportOptions());
            WatchedMovies files;
            ASSERT_EQ(exportTo(result, files), "") << file;
            EXPECT_EQ(files.decoded, captioned ? 0 : 30) << file;

            const DecodedTrack video = decodeTrack(out(), true, 0);
            ASSERT_EQ(video.pictures.size(), 30u) << file;
            EXPECT_EQ(video.colorSpace, AVCOL_SPC_SMPTE170M) << file;
            const QImage& frame = video.pictures[15].image;
            const int width = size.width() / int(barColors.size());
            for (int i = 0; i < barColors.size(); ++i) {
                const QRgb seen = frame.pixel(i * width + width / 2, size.height() / 4);
                const QColor& expected = barColors[i];
                EXPECT_NEAR(qRed(seen), expected.red(), 8) << file << " captioned " << captioned << " bar " << i;
                EXPECT_NEAR(qGreen(seen), expected.green(), 8) << file << " captioned " << captioned << " bar " << i;
                EXPECT_NEAR(qBlue(seen), expected.blue(), 8) << file << " captioned " << captioned << " bar " << i;
            }
        }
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
