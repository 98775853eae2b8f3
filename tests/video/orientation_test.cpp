// Turned recordings are placed as the ffmpeg program shows them when it turns them upright.
#include "model/video_framing.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/video_track_reader.h"
#include "support/test_clips.h"
#include "video/layer_transform.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

// The bounding box of the pixels within 40 levels of the patch colour.
QRect patchBounds(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const QColor p = TestClips::patchColor;
            if (std::abs(c.red() - p.red()) + std::abs(c.green() - p.green()) + std::abs(c.blue() - p.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST(Orientation, QuarterTurnsArePlacedAsFfmpegShowsThem)
{
    QTemporaryDir folder;
    FfmpegTrackFiles files;
    ASSERT_TRUE(TestClips::writeVideo(folder.filePath("screen.mov"), {QSize(320, 180), 10, 30, 0}, files));
    for (const bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        const QString turned = folder.filePath(clockwise ? "cw.mov" : "ccw.mov");
        ASSERT_TRUE(TestClips::quarterTurnedCopy(folder.filePath("screen.mov"), turned, clockwise));

        QProcess ffmpeg;
        const QString shownPath = turned + ".png";
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", turned, "-frames:v", "1", shownPath});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        const QImage shown(shownPath);
        ASSERT_EQ(shown.size(), QSize(180, 320));

        FfmpegMediaProbe probe;
        const auto track = probe.firstTrack(turned, MediaType::video);
        ASSERT_TRUE(track);
        const QRectF canvas(0, 0, 180, 320);
        const auto placed = VideoComposer::layerTransform(track->preferredTransform, false, VideoFraming(),
                                                          track->naturalSize, canvas);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->transform.mapRect(placed->crop), canvas);

        FfmpegMediaReaders readers;
        const auto reader = readers.openVideo(turned);
        ASSERT_TRUE(reader->seek(0));
        const QRect crop = placed->crop.toRect();
        const QImage source = reader->image(crop, crop.size());
        QImage drawn(180, 320, QImage::Format_ARGB32);
        drawn.fill(Qt::black);
        QPainter painter(&drawn);
        painter.setTransform(placed->transform);
        painter.drawImage(crop.topLeft(), source);
        painter.end();

        const QRect expected = patchBounds(shown);
        const QRect got = patchBounds(drawn);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_NEAR(got.left(), expected.left(), 1);
        EXPECT_NEAR(got.top(), expected.top(), 1);
        EXPECT_NEAR(got.right(), expected.right(), 1);
        EXPECT_NEAR(got.bottom(), expected.bottom(), 1);
        // The patch sits in the lower-left quarter of the stored picture: a clockwise turn
        // brings it to the top left, a counter-clockwise one to the bottom right.
        EXPECT_EQ(expected.center().y() < 160, clockwise);
    }
}

} // namespace
