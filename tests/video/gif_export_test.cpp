// Edited recordings exported as GIF and read back with giflib.
#include "export_fixtures.h"

#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_gif_files.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "support/run_task.h"
#include "video/frame_compositor.h"
#include "video/gif_exporter.h"

#include <gif_lib.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using ExportFixtures::package;
using ExportFixtures::screenOnly;

const QString tooLong = "GIF export supports up to 30 seconds. Trim the recording first. GIFs have no audio.";

// A GIF as a viewer shows it: every frame drawn over the ones before.
struct ShownGif {
    bool read = false;
    QSize size;
    QList<QImage> frames;
    QList<int> delays; // centiseconds
    std::optional<int> loopCount;
};

std::optional<int> loopCountIn(const ExtensionBlock* blocks, int count)
{
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        const ExtensionBlock& data = blocks[i + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
            && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount >= 3 && data.Bytes[0] == 1)
            return data.Bytes[1] | (data.Bytes[2] << 8);
    }
    return std::nullopt;
}

ShownGif readGif(const QString& path)
{
    ShownGif shown;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return shown;
    if (DGifSlurp(gif) == GIF_OK) {
        shown.read = true;
        shown.size = QSize(gif->SWidth, gif->SHeight);
        QImage canvas(shown.size, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            GraphicsControlBlock control{};
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
                shown.delays.append(control.DelayTime);
            else
                shown.delays.append(-1);
            const GifImageDesc& desc = image.ImageDesc;
            const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            for (int y = 0; y < desc.Height && colors; ++y) {
                for (int x = 0; x < desc.Width; ++x) {
                    const int index = image.RasterBits[y * desc.Width + x];
                    if (index == control.TransparentColor || index >= colors->ColorCount)
                        continue;
                    const GifColorType c = colors->Colors[index];
                    canvas.setPixel(desc.Left + x, desc.Top + y, qRgb(c.Red, c.Green, c.Blue));
                }
            }
            shown.frames.append(canvas.copy());
            if (i == 0)
                shown.loopCount = loopCountIn(image.ExtensionBlocks, image.ExtensionBlockCount);
        }
        if (!shown.loopCount)
            shown.loopCount = loopCountIn(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    }
    DGifCloseFile(gif, &error);
    return shown;
}

// GIF files whose finish() first waits until the main thread has been told of progress 1.
class WaitingGifFiles final : public GifFiles {
public:
    class File final : public GifFile {
    public:
        File(std::unique_ptr<GifFile> inner, WaitingGifFiles& owner) : inner_(std::move(inner)), owner_(owner) {}
        bool add(const QImage& frame) override { return inner_->add(frame); }
        bool finish() override
        {
            std::unique_lock lock(owner_.mutex);
            owner_.oneSeenBeforeFinish =
                owner_.changed.wait_for(lock, std::chrono::seconds(60), [this] { return owner_.oneSeen; });
            lock.unlock();
            return inner_->finish();
        }

    private:
        std::unique_ptr<GifFile> inner_;
        WaitingGifFiles& owner_;
    };

    std::unique_ptr<GifFile> create(const QString& path, const GifSettings& settings) override
    {
        return std::make_unique<File>(real_.create(path, settings), *this);
    }
    void sawProgress(float value)
    {
        std::lock_guard lock(mutex);
        if (value == 1.0f)
            oneSeen = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool oneSeen = false;
    bool oneSeenBeforeFinish = false;

private:
    FfmpegGifFiles real_;
};

class GifExport : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(package().written); }
    QString out() const { return dir.filePath("export.gif"); }

    QTemporaryDir dir;
    FfmpegMediaReaders readers;
    FfmpegGifFiles gifs;
};

TEST_F(GifExport, FramesAreTakenEveryTenthOfASecondAtMost960PixelsAndLoopForever)
{
    const struct {
        qint64 duration; // ticks
        QSize render;
        int frames;
        QSize size;
    } cases[] = {
        {30 * 60000, {320, 180}, 300, {320, 180}}, {73800, {320, 180}, 13, {320, 180}},
        {2400, {320, 180}, 1, {320, 180}},         {12000, {1920, 1080}, 2, {960, 540}},
        {12000, {1080, 1920}, 2, {540, 960}},
    };
    for (const auto& c : cases) {
        GIFExporter exporter(readers, gifs);
        exporter.exportNow(screenOnly(c.duration, c.render), out(), {});
        const ShownGif gif = readGif(out());
        ASSERT_TRUE(gif.read) << c.duration;
        EXPECT_EQ(gif.size, c.size) << c.duration;
        ASSERT_EQ(gif.frames.size(), c.frames) << c.duration;
        EXPECT_EQ(gif.delays, QList<int>(c.frames, 10)) << c.duration;
        EXPECT_EQ(gif.loopCount, 0) << c.duration;
        if (c.render != QSize(320, 180))
            continue;
        // Frame i shows the recording at i / 10 s (it repeats every 10 s): frame 3i.
        for (const int i : {0, c.frames / 2, c.frames - 1})
            EXPECT_EQ(TestClips::readIndex(gif.frames[i]), (3 * i) % 300) << c.duration << " frame " << i;
    }
}

TEST_F(GifExport, FramesStoreOnlyWhatChanged)
{
    // The screen shows for 0.1 s, then the canvas stays as it is: 28 frames change nothing.
    const auto sizeOf = [&](qint64 duration) {
        VideoCompositionResult result = screenOnly(duration, {320, 180}, 6000);
        // Sound keeps the composition going after the picture ends.
        const qint32 sound = result.asset->addTrack(MediaType::audio);
        result.asset->insert(sound, package().dir.filePath("microphone.m4a"), 0, duration, 0);
        result.video->instructions[0].base.timeRange = {0, duration};
        GIFExporter exporter(readers, gifs);
        exporter.exportNow(result, out(), {});
        return QFileInfo(out()).size();
    };
    const qint64 twoFrames = sizeOf(12000);
    const qint64 thirtyFrames = sizeOf(180000);
    EXPECT_LT(thirtyFrames - twoFrames, 28 * 40);
    const ShownGif gif = readGif(out());
    ASSERT_EQ(gif.frames.size(), 30);
    EXPECT_EQ(gif.delays, QList<int>(30, 10));
    EXPECT_TRUE(gif.frames[29] == gif.frames[1]);
    EXPECT_EQ(gif.frames[1].pixel(5, 5), FrameCompositor::canvasColor().rgb());
}

TEST_F(GifExport, RefusesWhatItCannotWrite)
{
    const struct {
        qint64 duration;
        QString path;
        QString sentence;
    } cases[] = {
        {1800600, "export.gif", tooLong}, // 30.01 s
        {0, "export.gif", tooLong},
        {6000, "missing/export.gif", "Could not create GIF."},
    };
    for (const auto& c : cases) {
        GIFExporter exporter(readers, gifs);
        const QString path = dir.filePath(c.path);
        try {
            exporter.exportNow(screenOnly(c.duration, {320, 180}), path, {});
            ADD_FAILURE() << "exported " << c.duration;
        } catch (const KelvError& error) {
            EXPECT_EQ(error.message(), c.sentence) << c.duration;
        }
        EXPECT_FALSE(QFile::exists(path)) << c.duration;
    }
}

TEST_F(GifExport, ProgressReachesOneOnTheMainThreadBeforeTheFileIsFinished)
{
    WaitingGifFiles files;
    GIFExporter exporter(readers, files);
    QList<float> seen;
    bool onMainThread = true;
    const auto progress = [&](float value) {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        seen.append(value);
        files.sawProgress(value);
    };
    const Task<void> task = exporter.exportTo(screenOnly(73800, {320, 180}), out(), progress);
    ASSERT_TRUE(waitUntilDone(task, 120000));
    task.result();
    EXPECT_TRUE(files.oneSeenBeforeFinish);
    EXPECT_TRUE(onMainThread);
    ASSERT_EQ(seen.size(), 13);
    EXPECT_FLOAT_EQ(seen.first(), 1 / 13.0f);
    EXPECT_EQ(seen.last(), 1.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(readGif(out()).frames.size(), 13);
}

// GIF files that let a test act when a frame is added.
class WatchedGifFiles final : public GifFiles {
public:
    class File final : public GifFile {
    public:
        File(std::unique_ptr<GifFile> inner, WatchedGifFiles& owner) : inner_(std::move(inner)), owner_(owner) {}
        bool add(const QImage& frame) override
        {
            owner_.onAdd(++owner_.added);
            return inner_->add(frame);
        }
        bool finish() override { return inner_->finish(); }

    private:
        std::unique_ptr<GifFile> inner_;
        WatchedGifFiles& owner_;
    };

    std::unique_ptr<GifFile> create(const QString& path, const GifSettings& settings) override
    {
        return std::make_unique<File>(real_.create(path, settings), *this);
    }

    std::function<void(int)> onAdd;
    std::atomic<int> added{0};

private:
    FfmpegGifFiles real_;
};

TEST_F(GifExport, AStopEndsTheExportAsCancelledBeforeTheNextFrame)
{
    WatchedGifFiles files;
    GIFExporter exporter(readers, files);
    std::stop_source stop;
    files.onAdd = [&stop](int frame) {
        if (frame == 5)
            stop.request_stop();
    };
    const Task<void> task = exporter.exportTo(screenOnly(30 * 60000, {320, 180}), out(), {}, stop.get_token());
    ASSERT_TRUE(waitUntilDone(task, 120000));
    EXPECT_THROW(task.result(), TaskCancelled);
    EXPECT_EQ(files.added, 5);
}

} // namespace
