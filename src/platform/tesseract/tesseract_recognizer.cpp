#include "platform/tesseract/tesseract_recognizer.h"

#include "model/kelv_error.h"
#include "platform/tesseract/tesseract_engine.h"
#include "platform/tesseract/tesseract_tiles.h"

#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Tesseract keeps coordinates in 16 bits; wider pictures are read at a smaller scale.
constexpr int widestBand = 30000;
// Fewer rows than this hold no text Tesseract could read.
constexpr int smallestSide = 3;
// Engines alive in the process, for enginesLoaded().
std::atomic<int> loadedEngines{0};

QImage scaled(const QImage& grey, double scale)
{
    if (scale == 1.0)
        return grey;
    const QSize size(std::max(1, int(std::lround(grey.width() * scale))),
                     std::max(1, int(std::lround(grey.height() * scale))));
    return grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Whether most of a grey picture is dark, as in a dark theme. The engine's local threshold
// looks for dark text on a light ground, so such bands are turned over first.
bool mostlyDark(const QImage& grey)
{
    const int width = grey.width();
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x)
            sum += row[x];
    }
    return sum < qint64(width) * grey.height() * 128;
}

// One band as the engine wants it: grey, on white where the picture is transparent, dark text
// on a light ground, scaled.
QImage bandPicture(const QImage& image, const TileBand& band, double scale)
{
    QImage part = TesseractTiles::grey(image, band.top, band.bottom);
    if (mostlyDark(part))
        part.invertPixels();
    return scaled(part, scale);
}

// Whether most text lines of a band are too small for the engine to read well at this size.
bool smallText(QList<int> heights, double smallLine)
{
    if (heights.isEmpty())
        return false;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2] < smallLine;
}

// What the bands of one picture share until the last of them reports.
struct Reading {
    QImage image;
    double scale = 1;      // what every band is read at first
    double smallScale = 1; // what a band of small text is read at
    int bands = 1;
    TextRecognizer::Done done;
    std::mutex mutex;
    QList<QList<RecognizedLine>> parts;
    std::exception_ptr error;
    std::atomic<int> remaining{0};
};

} // namespace

struct TesseractRecognizer::Workers {
    QThreadPool pool;
    // Band readings started and not yet finished.
    std::atomic<int> pending{0};
    // Runs on the thread the recognizer was made on, once no band has been read for a while.
    QTimer idle;
    // Engines of this pool's workers still alive. A worker frees its engine as its thread
    // exits, after the pool already counts it as ended: end() waits for that too, or the
    // process could leave while an engine is still being freed.
    std::mutex enginesMutex;
    std::condition_variable enginesGone;
    int engines = 0;

    // Called by a worker when its band is done: the last one starts the wait.
    void bandDone()
    {
        if (--pending == 0)
            QMetaObject::invokeMethod(&idle, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }

    // Ends every worker and waits until each has freed its engine.
    void end()
    {
        pool.waitForDone();
        std::unique_lock lock(enginesMutex);
        enginesGone.wait(lock, [this] { return engines == 0; });
    }

    // A worker's engine lives as long as the worker. Idle workers all end together, and their
    // engines with them, instead of holding tens of megabytes for a reading that may not
    // come: all at once, because one ending while others still read would free its engine
    // while the process is busy, when freed memory is kept for reuse.
    TesseractEngine& engineForThisThread()
    {
        struct Slot {
            Workers* owner = nullptr;
            std::unique_ptr<TesseractEngine> engine;
            ~Slot()
            {
                if (!engine)
                    return;
                engine.reset();
                --loadedEngines;
                // The owner may be gone the moment this lock is released: nothing after it.
                std::lock_guard lock(owner->enginesMutex);
                if (--owner->engines == 0)
                    owner->enginesGone.notify_all();
            }
        };
        thread_local Slot slot;
        if (!slot.engine) {
            slot.engine = std::make_unique<TesseractEngine>(); // slow: loads the model
            ++loadedEngines;
            slot.owner = this;
            std::lock_guard lock(enginesMutex);
            ++engines;
        }
        return *slot.engine;
    }
};

TesseractRecognizer::TesseractRecognizer() : TesseractRecognizer(Options()) {}

TesseractRecognizer::TesseractRecognizer(Options options) : options_(options), workers_(std::make_unique<Workers>())
{
    const int workers = options_.workers > 0 ? options_.workers : std::clamp(QThread::idealThreadCount(), 1, 4);
    workers_->pool.setMaxThreadCount(workers);
    // Workers stay while readings keep coming, so their engines load once per busy spell.
    workers_->pool.setExpiryTimeout(-1);
    workers_->idle.setSingleShot(true);
    workers_->idle.setInterval(options_.idleMs);
    QObject::connect(&workers_->idle, &QTimer::timeout, [w = workers_.get()] {
        if (w->pending == 0)
            w->end(); // the workers end, each freeing its engine
    });
}

TesseractRecognizer::~TesseractRecognizer()
{
    workers_->end();
}

int TesseractRecognizer::enginesLoaded()
{
    return loadedEngines;
}

int TesseractRecognizer::readingsAtOnce() const
{
    return workers_->pool.maxThreadCount();
}

void TesseractRecognizer::recognize(QImage image, Done done)
{
    auto reading = std::make_shared<Reading>();
    reading->done = std::move(done);
    if (image.isNull()) {
        workers_->pool.start([reading] {
            reading->done({}, std::make_exception_ptr(KelvError(QStringLiteral("The picture could not be read."))));
        });
        return;
    }
    if (image.width() < smallestSide || image.height() < smallestSide) {
        workers_->pool.start([reading] { reading->done({}, nullptr); });
        return;
    }

    reading->scale = std::min(1.0, double(widestBand) / image.width());
    reading->smallScale = std::max(reading->scale, std::min(options_.upscale, double(widestBand) / image.width()));
    reading->bands = TesseractTiles::bandCount(image.height(), options_.bandRows);
    reading->parts.resize(reading->bands);
    reading->remaining = reading->bands;
    reading->image = std::move(image);

    workers_->pending += reading->bands;
    for (int i = 0; i < reading->bands; ++i) {
        workers_->pool.start([this, reading, i] {
            try {
                // Where the band meets its neighbours is found here, off the caller's thread.
                const TileBand band = TesseractTiles::band(reading->image, i, reading->bands, options_.overlap);
                // Read as it is, unless the layout found at that size says the text is small:
                // then larger, where the engine finds more of its words.
                TesseractEngine& engine = workers_->engineForThisThread();
                const QImage picture = bandPicture(reading->image, band, reading->scale);
                double scale = reading->scale;
                QList<RecognizedLine> lines;
                if (reading->smallScale > scale
                    && smallText(engine.lineHeights(picture), options_.smallLine * reading->scale)) {
                    lines = engine.read(scaled(picture, reading->smallScale / scale));
                    scale = reading->smallScale;
                } else {
                    lines = engine.read(picture);
                }
                std::lock_guard lock(reading->mutex);
                reading->parts[i] = TesseractTiles::linesInPicture(lines, band, scale, reading->image.size());
            } catch (...) {
                std::lock_guard lock(reading->mutex);
                if (!reading->error)
                    reading->error = std::current_exception();
            }
            const auto bandDone = qScopeGuard([this] { workers_->bandDone(); });
            if (reading->remaining.fetch_sub(1) != 1)
                return;
            QList<RecognizedLine> all;
            if (!reading->error) {
                for (const QList<RecognizedLine>& part : reading->parts)
                    all.append(part);
            }
            reading->image = QImage();
            reading->done(std::move(all), reading->error);
        });
    }
}
