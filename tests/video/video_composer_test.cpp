#include "video/video_composer.h"

#include "model/capture_geometry.h"
#include "model/capture_project.h"
#include "model/kelv_error.h"
#include "platform/media_probe.h"
#include "support/run_task.h"

#include <QFileInfo>
#include <QHash>

#include <gmock/gmock.h>

#include <condition_variable>
#include <limits>
#include <mutex>

namespace {

constexpr qint64 tick = compositionTimeScale;

// Answers from tables keyed by file name; counts what it is asked.
class FakeProbe : public MediaProbe {
public:
    std::optional<MediaTrackInfo> firstTrack(const QString& path, MediaType type) override
    {
        const QString name = QFileInfo(path).fileName();
        asked.append(name);
        if (failures.contains(name))
            throw KelvError(failures.value(name));
        const auto& table = type == MediaType::video ? video : audio;
        if (!table.contains(name))
            return std::nullopt;
        return table.value(name);
    }

    void addVideo(const QString& name, double duration, QSizeF size = {1920, 1080}, QTransform preferred = {})
    {
        MediaTrackInfo info;
        info.duration = duration;
        info.naturalSize = size;
        info.preferredTransform = preferred;
        video.insert(name, info);
    }
    void addAudio(const QString& name, double duration)
    {
        MediaTrackInfo info;
        info.duration = duration;
        info.sampleRate = 48000;
        info.channels = 1;
        audio.insert(name, info);
    }

    QHash<QString, MediaTrackInfo> video;
    QHash<QString, MediaTrackInfo> audio;
    QHash<QString, QString> failures;
    QStringList asked;
};

CaptureProject recording(double duration = 10)
{
    CaptureProject project("Demo", "video", 1920, 1080);
    project.duration = duration;
    project.edits.end = duration;
    project.screen = MediaFile{"screen.mov", 0};
    return project;
}

class Composer : public testing::Test {
protected:
    Composer() { probe.addVideo("screen.mov", 10); }

    VideoCompositionResult compose(const CaptureProject& project, bool cuts = false,
                                   std::optional<VideoExportOptions> options = std::nullopt)
    {
        return VideoComposer::composeNow(probe, project, "/package", cuts, options);
    }
    QString failure(const CaptureProject& project, bool cuts = false)
    {
        try {
            compose(project, cuts);
        } catch (const KelvError& error) {
            return error.message();
        }
        return {};
    }

    FakeProbe probe;
};

QList<CompositionTimeRange> ranges(const VideoComposition& video)
{
    QList<CompositionTimeRange> out;
    for (const auto& instruction : video.instructions)
        out.append(instruction.timeRange());
    return out;
}

QList<qint32> layerTracks(const VideoCompositionInstruction& instruction)
{
    QList<qint32> out;
    for (const auto& layer : instruction.base.layers)
        out.append(layer.trackID);
    return out;
}

qint32 trackOf(const Composition& composition, MediaType type, int nth = 0)
{
    for (const auto& track : composition.tracks)
        if (track.type == type && nth-- == 0)
            return track.id;
    return -1;
}

TEST_F(Composer, ACueBetweenTheEndsSplitsTheTimeline)
{
    CaptureProject project = recording();
    project.edits.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(0.5, CameraLayout::pip),
                          LayoutCue(10, CameraLayout::camera)};
    const auto result = compose(project);
    EXPECT_EQ(result.asset->duration(), 10 * tick);
    EXPECT_THAT(ranges(*result.video),
                testing::ElementsAre(CompositionTimeRange{0, tick / 2}, CompositionTimeRange{tick / 2, 19 * tick / 2}));
    EXPECT_FALSE(result.video->customCompositor);
    EXPECT_EQ(result.video->instructions[0].click, nullptr);
}

TEST_F(Composer, WithoutACameraEverySegmentShowsTheScreenOnTheWholeCanvas)
{
    CaptureProject project = recording();
    project.edits.cues = {LayoutCue(0, CameraLayout::camera), LayoutCue(3, CameraLayout::pip),
                          LayoutCue(6, CameraLayout::split)};
    const auto result = compose(project);
    ASSERT_EQ(result.video->instructions.size(), 3);
    const qint32 screen = trackOf(*result.asset, MediaType::video);
    for (const auto& instruction : result.video->instructions) {
        ASSERT_EQ(layerTracks(instruction), QList<qint32>{screen});
        const auto& layer = instruction.base.layers.first();
        EXPECT_EQ(layer.transform.mapRect(*layer.cropRectangle), QRectF(0, 0, 1920, 1080));
        EXPECT_EQ(instruction.base.backgroundColor, QColor::fromRgbF(0.055f, 0.065f, 0.09f));
    }
}

TEST_F(Composer, MaterialStartsAndEndsMakeBoundaries)
{
    // A camera that ends at 5 s: the pip layout gives way to the screen alone.
    probe.addVideo("camera.mov", 5, {640, 480});
    CaptureProject project = recording();
    project.camera = MediaFile{"camera.mov", 0};
    project.edits.cues = {LayoutCue(0, CameraLayout::pip)};
    auto result = compose(project);
    EXPECT_THAT(ranges(*result.video),
                testing::ElementsAre(CompositionTimeRange{0, 5 * tick}, CompositionTimeRange{5 * tick, 5 * tick}));
    const qint32 screen = trackOf(*result.asset, MediaType::video, 0);
    const qint32 camera = trackOf(*result.asset, MediaType::video, 1);
    EXPECT_EQ(layerTracks(result.video->instructions[0]), (QList<qint32>{camera, screen}));
    EXPECT_EQ(layerTracks(result.video->instructions[1]), QList<qint32>{screen});
    EXPECT_EQ(result.video->instructions[1].base.layers[0].transform.mapRect(
                  *result.video->instructions[1].base.layers[0].cropRectangle),
              QRectF(0, 0, 1920, 1080));

    // A screen that ends at 6 s under a 10 s microphone: the rest shows only the canvas.
    probe.addVideo("screen.mov", 6);
    probe.addAudio("microphone.m4a", 10);
    project = recording();
    project.microphone = MediaFile{"microphone.m4a", 0};
    result = compose(project);
    EXPECT_THAT(ranges(*result.video),
                testing::ElementsAre(CompositionTimeRange{0, 6 * tick}, CompositionTimeRange{6 * tick, 4 * tick}));
    EXPECT_EQ(result.video->instructions[0].base.layers.size(), 1);
    EXPECT_TRUE(result.video->instructions[1].base.layers.isEmpty());
}

TEST_F(Composer, KeptSectionEdgesSplitOnlyWhileClicksAreHighlighted)
{
    CaptureProject project = recording();
    project.edits.removedRanges = QList<RemovedRange>{RemovedRange(3, 4)};
    project.clicks = QList<RecordedClick>{{1.0, 0.5, 0.5, 0}, {3.5, 0.2, 0.2, 0}, {6.0, 0.1, 0.1, 0}};
    EXPECT_EQ(compose(project).video->instructions.size(), 1); // effects off

    ClickEffects effects;
    effects.enabled = true;
    project.edits.clickEffects = effects;
    const auto result = compose(project);
    ASSERT_THAT(ranges(*result.video), testing::ElementsAre(CompositionTimeRange{0, 3 * tick},
                                                             CompositionTimeRange{3 * tick, tick},
                                                             CompositionTimeRange{4 * tick, 6 * tick}));
    EXPECT_TRUE(result.video->customCompositor);
    // Each instruction gets the kept clicks of its own section; the removed one none, and
    // the click inside it is never shown.
    const auto& list = result.video->instructions;
    EXPECT_EQ(list[0].click->clicks, (QList<RecordedClick>{{1.0, 0.5, 0.5, 0}}));
    EXPECT_TRUE(list[1].click->clicks.isEmpty());
    EXPECT_EQ(list[2].click->clicks, (QList<RecordedClick>{{6.0, 0.1, 0.1, 0}}));
    EXPECT_EQ(list[0].click->screenID, trackOf(*result.asset, MediaType::video));
    EXPECT_EQ(list[0].click->sourceOffset, 0);
    EXPECT_EQ(list[0].click->layers, list[0].base.layers);
}

TEST_F(Composer, LayoutsStackTheirLayers)
{
    probe.addVideo("camera.mov", 10, {640, 480});
    struct Case {
        CameraLayout layout;
        bool cameraFirst;
        int layers;
    };
    for (const Case c : {Case{CameraLayout::screenPip, false, 2}, Case{CameraLayout::pip, true, 2},
                         Case{CameraLayout::split, true, 2}, Case{CameraLayout::camera, true, 1},
                         Case{CameraLayout::screen, false, 1}}) {
        CaptureProject project = recording();
        project.camera = MediaFile{"camera.mov", 0};
        project.edits.cues = {LayoutCue(0, c.layout)};
        const auto result = compose(project);
        const qint32 camera = trackOf(*result.asset, MediaType::video, 1);
        ASSERT_EQ(result.video->instructions.size(), 1) << c.layout.rawValue().toStdString();
        const auto tracks = layerTracks(result.video->instructions[0]);
        ASSERT_EQ(tracks.size(), c.layers) << c.layout.rawValue().toStdString();
        EXPECT_EQ(tracks.first() == camera, c.cameraFirst) << c.layout.rawValue().toStdString();
    }
}

TEST_F(Composer, FramingAndMirrorReachThePlacement)
{
    const QTransform turned(0, 1, -1, 0, 480, 0);
    probe.addVideo("camera.mov", 10, {640, 480}, turned);
    CaptureProject project = recording();
    project.camera = MediaFile{"camera.mov", 0};
    project.edits.cues = {LayoutCue(0, CameraLayout::pip, 0)};
    project.edits.mirrorCamera = true;
    const VideoFraming cameraFraming{true, 2, 0.5, -1};
    const VideoFraming screenFraming{false, 1.5, 1, 1};
    project.edits.cameraFraming = QMap<QString, VideoFraming>{{"pip", cameraFraming}, {"split", VideoFraming()}};
    project.edits.screenFraming = QMap<QString, VideoFraming>{{"pip", screenFraming}};
    const auto result = compose(project);
    const auto& layers = result.video->instructions[0].base.layers;
    ASSERT_EQ(layers.size(), 2);
    const auto frames = CaptureGeometry::layoutFrames(CameraLayout::pip, 0, {1920, 1080}, project.edits.cameraSize);
    const auto camera =
        VideoComposer::layerTransform(turned, true, cameraFraming, {640, 480}, *frames.camera);
    const auto screen = VideoComposer::layerTransform({}, false, screenFraming, {1920, 1080}, *frames.screen);
    EXPECT_EQ(layers[0].transform, camera->transform);
    EXPECT_EQ(layers[0].cropRectangle, camera->crop);
    EXPECT_EQ(layers[1].transform, screen->transform);
    EXPECT_EQ(layers[1].cropRectangle, screen->crop);
}

TEST_F(Composer, ExportSizeAndFrameRate)
{
    CaptureProject project = recording();
    project.edits.format = CaptureFormat::landscape;
    VideoExportOptions options;
    options.longEdge = 1280;
    const auto exported = compose(project, true, options);
    EXPECT_EQ(exported.video->renderSize, QSizeF(1280, 720));
    const auto& layer = exported.video->instructions[0].base.layers[0];
    EXPECT_EQ(layer.transform.mapRect(*layer.cropRectangle), QRectF(0, 0, 1280, 720));

    const auto preview = compose(project);
    EXPECT_EQ(preview.video->renderSize, QSizeF(1920, 1080));
    EXPECT_EQ(preview.video->frameRate, 30);

    for (const qint64 rate : {24, 25, 30, 60, 50, 0}) {
        options.frameRate = rate;
        EXPECT_EQ(compose(project, true, options).video->frameRate, rate == 50 || rate == 0 ? 30 : rate) << rate;
    }
}

// The preview is drawn scaled into its area: a canvas larger than a large screen (either way
// round) is composed at the size that fits one, the screen layer filling it; smaller ones, and
// every export, at their own size.
TEST_F(Composer, ThePreviewComposesNoLargerThanALargeScreen)
{
    const struct {
        QSize canvas;
        QSizeF preview;
    } cases[] = {
        {{1920, 1080}, {1920, 1080}}, {{2560, 1440}, {2560, 1440}}, {{1080, 1920}, {1080, 1920}},
        {{1440, 2560}, {1440, 2560}}, {{7680, 4320}, {2560, 1440}}, {{4320, 7680}, {1440, 2560}},
        {{3840, 1600}, {2560, 1067}}, {{2000, 2000}, {1440, 1440}}, {{2880, 1620}, {2560, 1440}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.width() << " x " << c.canvas.height());
        const QString name = QStringLiteral("screen-%1x%2.mov").arg(c.canvas.width()).arg(c.canvas.height());
        probe.addVideo(name, 10, QSizeF(c.canvas));
        CaptureProject project = recording();
        project.width = c.canvas.width();
        project.height = c.canvas.height();
        project.screen->name = name;

        const auto preview = VideoComposer::composeNow(probe, project, "/package", false, std::nullopt, true);
        EXPECT_EQ(preview.video->renderSize, c.preview);
        EXPECT_EQ(VideoComposer::previewSize(QSizeF(c.canvas)), c.preview);
        // Filled to the pixel: whole pixels may leave a third of one at an edge.
        const auto& layer = preview.video->instructions[0].base.layers[0];
        const QRectF placed = layer.transform.mapRect(*layer.cropRectangle);
        EXPECT_NEAR(placed.left(), 0, 0.5);
        EXPECT_NEAR(placed.top(), 0, 0.5);
        EXPECT_NEAR(placed.right(), c.preview.width(), 0.5);
        EXPECT_NEAR(placed.bottom(), c.preview.height(), 0.5);

        EXPECT_EQ(compose(project).video->renderSize, QSizeF(c.canvas));
        EXPECT_EQ(compose(project, true, VideoExportOptions()).video->renderSize, QSizeF(c.canvas)) << "exported";
        VideoExportOptions scaled;
        scaled.longEdge = 3840;
        EXPECT_EQ(VideoComposer::composeNow(probe, project, "/package", true, scaled, true).video->renderSize,
                  scaled.outputSize(QSizeF(c.canvas)))
            << "exported at a chosen size";
    }
}

TEST_F(Composer, OverlaysWrapEveryInstruction)
{
    CaptureProject project = recording();
    project.edits.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(4, CameraLayout::pip)};
    project.edits.captions = QList<VideoCaption>{VideoCaption(1, 2, "Hello")};
    project.edits.captionsEnabled = false;
    ZoomMarker zoom;
    zoom.start = 1;
    zoom.end = 3;
    project.edits.zoomMarkers = QList<ZoomMarker>{zoom};
    const auto result = compose(project);
    EXPECT_TRUE(result.video->customCompositor);
    ASSERT_EQ(result.video->instructions.size(), 2);
    for (const auto& instruction : result.video->instructions) {
        ASSERT_NE(instruction.click, nullptr);
        EXPECT_TRUE(instruction.click->captions.isEmpty());
        EXPECT_EQ(instruction.click->zooms, QList<ZoomMarker>{zoom});
        EXPECT_EQ(instruction.click->timeRange, instruction.base.timeRange);
    }
    project.edits.captionsEnabled = true;
    EXPECT_EQ(compose(project).video->instructions[0].click->captions.size(), 1);
}

TEST_F(Composer, AClickAtTheEndOfAKeptSectionIsNeverShown)
{
    CaptureProject project = recording();
    project.edits.end = 5;
    project.clicks = QList<RecordedClick>{{5.0, 0.5, 0.5, 0}, {1.0, 0.2, 0.2, 0}, {std::nan(""), 0, 0, 0}};
    ClickEffects effects;
    effects.enabled = true;
    project.edits.clickEffects = effects;
    const auto result = compose(project);
    ASSERT_EQ(result.video->instructions.size(), 2); // [0, 5) and the trimmed tail
    EXPECT_EQ(result.video->instructions[0].click->clicks, (QList<RecordedClick>{{1.0, 0.2, 0.2, 0}}));
    EXPECT_TRUE(result.video->instructions[1].click->clicks.isEmpty());
}

TEST_F(Composer, AudioVolumesHoldFromTheStart)
{
    probe.addAudio("microphone.m4a", 10);
    probe.addAudio("system.m4a", 10);
    CaptureProject project = recording();
    project.microphone = MediaFile{"microphone.m4a", 0};
    project.systemAudio = MediaFile{"system.m4a", 1.5};
    project.edits.microphoneVolume = 0.4f;
    project.edits.systemVolume = 0.7f;
    auto result = compose(project);
    const qint32 microphone = trackOf(*result.asset, MediaType::audio, 0);
    const qint32 system = trackOf(*result.asset, MediaType::audio, 1);
    EXPECT_EQ(result.audio->volumes, (QMap<qint32, float>{{microphone, 0.4f}, {system, 0.7f}}));
    // The system audio plays from its offset, cut at the recording's end.
    EXPECT_EQ(result.asset->track(system)->edits,
              (QList<TrackEdit>{{"/package/system.m4a", 0, 3 * tick / 2, 17 * tick / 2}}));

    // A microphone that starts after the end: an empty track and no volume.
    project.microphone = MediaFile{"microphone.m4a", 10};
    result = compose(project);
    const qint32 late = trackOf(*result.asset, MediaType::audio, 0);
    EXPECT_TRUE(result.asset->track(late)->edits.isEmpty());
    EXPECT_FALSE(result.audio->volumes.contains(late));
    EXPECT_TRUE(result.audio->volumes.contains(trackOf(*result.asset, MediaType::audio, 1)));
}

TEST_F(Composer, TheCutLaysKeptSectionsBackToBack)
{
    CaptureProject project = recording();
    project.edits.start = 1;
    project.edits.end = 9;
    project.edits.removedRanges = QList<RemovedRange>{RemovedRange(3, 5)};
    project.edits.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(2, CameraLayout::screen),
                          LayoutCue(6, CameraLayout::screen)};
    ZoomMarker zoom; // draws, so instructions carry their source offsets
    zoom.start = 0;
    zoom.end = 1;
    project.edits.zoomMarkers = QList<ZoomMarker>{zoom};
    const auto result = compose(project, true);
    EXPECT_EQ(result.asset->duration(), 6 * tick);
    const qint32 screen = trackOf(*result.asset, MediaType::video);
    EXPECT_EQ(result.asset->track(screen)->edits,
              (QList<TrackEdit>{{"/package/screen.mov", 1 * tick, 0, 2 * tick},
                                {"/package/screen.mov", 5 * tick, 2 * tick, 4 * tick}}));
    // Source [0, 2) [2, 6) [6, 10) cut to [1, 3) and [5, 9).
    ASSERT_THAT(ranges(*result.video),
                testing::ElementsAre(CompositionTimeRange{0, tick}, CompositionTimeRange{tick, tick},
                                     CompositionTimeRange{2 * tick, tick}, CompositionTimeRange{3 * tick, 3 * tick}));
    QList<double> offsets;
    for (const auto& instruction : result.video->instructions)
        offsets.append(instruction.click->sourceOffset);
    EXPECT_EQ(offsets, (QList<double>{1, 1, 3, 3}));
    // Layers keep their placement.
    EXPECT_EQ(result.video->instructions[3].base.layers, compose(project).video->instructions[2].base.layers);
}

TEST_F(Composer, TheCutGivesEachSectionOnlyItsOwnClicks)
{
    CaptureProject project = recording();
    project.edits.removedRanges = QList<RemovedRange>{RemovedRange(3, 5)};
    project.clicks = QList<RecordedClick>{{4.7, 0, 0, 0}, {1, 0, 0, 0}, {5.5, 0, 0, 0}};
    ClickEffects effects;
    effects.enabled = true;
    project.edits.clickEffects = effects;
    const auto result = compose(project, true);
    for (const auto& instruction : result.video->instructions) {
        const bool first = instruction.timeRange().start < 3 * tick;
        EXPECT_EQ(instruction.click->clicks, (QList<RecordedClick>{{first ? 1.0 : 5.5, 0, 0, 0}}));
    }
}

TEST_F(Composer, TheCutStopsAtTheEndOfTheMaterial)
{
    // The project says 10 s, the screen holds 8 s.
    probe.addVideo("screen.mov", 8);
    CaptureProject project = recording();
    project.edits.removedRanges = QList<RemovedRange>{RemovedRange(3, 5), RemovedRange(8.5, 9)};
    const auto result = compose(project, true);
    // [0, 3) and [5, 8): the section [5, 8.5) is shortened, [9, 10) lies past the end.
    EXPECT_EQ(result.asset->duration(), 6 * tick);
    EXPECT_THAT(ranges(*result.video), testing::ElementsAre(CompositionTimeRange{0, 3 * tick},
                                                             CompositionTimeRange{3 * tick, 3 * tick}));
    for (const auto& track : result.asset->tracks)
        for (const auto& edit : track.edits)
            EXPECT_GT(edit.length, 0);

    // Only sections past the end, or nothing kept at all: nothing to export.
    project.edits.removedRanges.reset();
    project.edits.start = 8.5;
    EXPECT_EQ(failure(project, true), "Keep at least a short section of video to export.");
    project.edits.start = 0;
    project.edits.removedRanges = QList<RemovedRange>{RemovedRange(0, 10)};
    EXPECT_EQ(failure(project, true), "Keep at least a short section of video to export.");
    EXPECT_EQ(failure(project, false), ""); // the preview still shows the whole recording
}

TEST_F(Composer, FailuresNameTheTrack)
{
    CaptureProject project = recording();
    project.screen.reset();
    EXPECT_EQ(failure(project), "This project has no screen recording.");

    project = recording();
    project.screen->offset = 10;
    EXPECT_EQ(failure(project), "This project has no screen recording.");
    probe.addVideo("screen.mov", 0);
    project.screen->offset = 0;
    EXPECT_EQ(failure(project), "This project has no screen recording.");
    probe.addVideo("screen.mov", 10);

    struct Case {
        std::optional<MediaFile> CaptureProject::*field;
        const char* file;
        const char* sentence;
    };
    for (const Case c : {Case{&CaptureProject::screen, "other.mov", "The screen track could not be opened."},
                         Case{&CaptureProject::camera, "camera.mov", "The camera track could not be opened."},
                         Case{&CaptureProject::microphone, "microphone.m4a", "The microphone track could not be opened."},
                         Case{&CaptureProject::systemAudio, "system.m4a", "The system track could not be opened."},
                         // A movie in the audio's place has no audio track.
                         Case{&CaptureProject::microphone, "screen.mov", "The microphone track could not be opened."}}) {
        project = recording();
        project.*c.field = MediaFile{c.file, 0};
        EXPECT_EQ(failure(project), c.sentence);
    }

    // The probe's own sentence is passed on.
    probe.failures.insert("broken.mov", "The media file “broken.mov” could not be read (Invalid data).");
    project = recording();
    project.camera = MediaFile{"broken.mov", 0};
    EXPECT_EQ(failure(project), "The media file “broken.mov” could not be read (Invalid data).");
}

// A canvas or a track of a size no recording has is refused before anything is drawn at
// that size; the largest real recordings compose at their own size.
TEST_F(Composer, PicturesNoRecordingHasAreRefusedByTheirSize)
{
    probe.addVideo("huge.mov", 10, {16000, 16000});
    struct Case {
        const char* what;
        std::function<void(CaptureProject&)> craft;
        QString sentence;
    };
    const Case cases[] = {
        {"screen", [](CaptureProject& p) { p.screen->name = "huge.mov"; },
         "The screen track is too large to open (16000 × 16000 pixels)."},
        {"camera", [](CaptureProject& p) { p.camera = MediaFile{"huge.mov", 0}; },
         "The camera track is too large to open (16000 × 16000 pixels)."},
        {"canvas", [](CaptureProject& p) { p.width = p.height = 40000; },
         "This recording is too large to open (40000 × 40000 pixels)."},
        {"canvas of a fixed format", [](CaptureProject& p) {
             p.width = p.height = 1e6;
             p.edits.format = CaptureFormat::landscape;
         },
         "This recording is too large to open (1000000 × 1000000 pixels)."},
    };
    for (const Case& c : cases) {
        CaptureProject project = recording();
        c.craft(project);
        EXPECT_EQ(failure(project), c.sentence) << c.what;
        EXPECT_EQ(failure(project, true), c.sentence) << c.what << ", exported";
    }

    probe.addVideo("eight.mov", 10, {7680, 4320});
    CaptureProject eight = recording();
    eight.width = 7680;
    eight.height = 4320;
    eight.screen->name = "eight.mov";
    eight.camera = MediaFile{"eight.mov", 0};
    EXPECT_EQ(compose(eight).video->renderSize, QSizeF(7680, 4320));
}

TEST_F(Composer, HandEditedOffsets)
{
    CaptureProject project = recording();
    project.screen->offset = -3;
    const auto result = compose(project);
    EXPECT_EQ(result.asset->tracks[0].edits, (QList<TrackEdit>{{"/package/screen.mov", 0, 0, 10 * tick}}));

    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        project.screen->offset = bad;
        EXPECT_EQ(failure(project), "The screen track could not be opened.") << bad;
    }
    project.screen->offset = 0;
    project.duration = 1e300; // far past any material: held, not overflowed
    EXPECT_EQ(compose(project).asset->duration(), 10 * tick);
}

TEST(ComposerTicks, SecondsBecomeTheNearestTick)
{
    EXPECT_EQ(VideoComposer::ticks(0.5), 30000);
    EXPECT_EQ(VideoComposer::ticks(1.0 / 120000), 1);   // half a tick rounds away from zero
    EXPECT_EQ(VideoComposer::ticks(-1.0 / 120000), -1);
    EXPECT_EQ(VideoComposer::ticks(std::nan("")), 0);
    EXPECT_EQ(VideoComposer::ticks(1e300), qint64(1e17));
    EXPECT_EQ(VideoComposer::ticks(-1e300), qint64(-1e17));
}

TEST(ComposerClicks, FromIsInAndToIsOut)
{
    const QList<RecordedClick> list{{2, 0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}, {1.5, 0, 0, 0}};
    EXPECT_EQ(VideoComposer::clicks(list, 1, 3), (QList<RecordedClick>{{2, 0, 0, 0}, {1, 0, 0, 0}, {1.5, 0, 0, 0}}));
    EXPECT_TRUE(VideoComposer::clicks(list, 3, 3).isEmpty());
}

// Holds the first probe until the test lets it go.
class HeldProbe : public FakeProbe {
public:
    std::optional<MediaTrackInfo> firstTrack(const QString& path, MediaType type) override
    {
        {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        return FakeProbe::firstTrack(path, type);
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};

TEST(ComposerTask, ACancelledComposeEndsWithACancellation)
{
    HeldProbe probe;
    probe.addVideo("screen.mov", 10);
    probe.addVideo("camera.mov", 10);
    CaptureProject project = recording();
    project.camera = MediaFile{"camera.mov", 0};
    const Task<VideoCompositionResult> task = VideoComposer::compose(probe, project, "/package");
    {
        std::unique_lock lock(probe.mutex);
        probe.changed.wait(lock, [&probe] { return probe.held; });
    }
    task.cancel();
    {
        std::lock_guard lock(probe.mutex);
        probe.released = true;
        probe.changed.notify_all();
    }
    ASSERT_TRUE(waitUntilDone(task, 60000));
    EXPECT_THROW(task.result(), TaskCancelled);
    EXPECT_EQ(probe.asked, QStringList{"screen.mov"}); // no probe after the cancel

    // Uncancelled, the same call completes off the main thread.
    HeldProbe free;
    free.released = true;
    free.addVideo("screen.mov", 10);
    const auto result = runTask(VideoComposer::compose(free, recording(), "/package", true, VideoExportOptions(), false));
    EXPECT_EQ(result.asset->duration(), 10 * tick);
    const PlayerItem item = VideoComposer::playerItem(result);
    EXPECT_EQ(item.asset, result.asset);
    EXPECT_EQ(item.videoComposition, result.video);
    EXPECT_EQ(item.audioMix, result.audio);
}

} // namespace

namespace {

TEST_F(Composer, TheLayoutOfEachSegmentIsTheCueInForce)
{
    probe.addVideo("camera.mov", 10, {640, 480});
    CaptureProject project = recording();
    project.camera = MediaFile{"camera.mov", 0};
    // Out of order, two at one time (the later listed wins), one without a time.
    project.edits.cues = {LayoutCue(6, CameraLayout::camera), LayoutCue(2, CameraLayout::pip, 0),
                          LayoutCue(std::nan(""), CameraLayout::split), LayoutCue(2, CameraLayout::screenPip, 1),
                          LayoutCue(8, CameraLayout::split)};
    const auto result = compose(project);
    const auto frames = [&project](double t) {
        return CaptureGeometry::layoutFrames(project.edits.layout(t), int(project.edits.cameraCornerAt(t)),
                                             {1920, 1080}, project.edits.cameraSize);
    };
    ASSERT_EQ(result.video->instructions.size(), 4);
    for (const auto& instruction : result.video->instructions) {
        const double m = (instruction.timeRange().start + instruction.timeRange().end()) / 2.0 / compositionTimeScale;
        const auto expected = frames(m);
        QList<QRectF> placed;
        for (const auto& layer : instruction.base.layers)
            placed.append(layer.transform.mapRect(*layer.cropRectangle));
        QList<QRectF> want;
        for (const auto& rect : {expected.screen, expected.camera})
            if (rect)
                want.append(*rect);
        // Every expected rectangle holds a layer that fits inside it.
        ASSERT_EQ(placed.size(), want.size()) << m;
        for (const QRectF& rect : want)
            EXPECT_TRUE(std::any_of(placed.begin(), placed.end(), [&rect](const QRectF& p) {
                return rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(p);
            })) << m;
    }
}

} // namespace
