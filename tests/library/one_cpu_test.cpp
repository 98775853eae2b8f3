// On a machine with one CPU, Qt's global pool has a single thread, and Qt's painter and
// image conversions hand their pieces to that pool and wait for them. Kelvoran's own work
// that waits for more work must never sit on it: the program would hang for good.
#include "library_fixture.h"

#include "library/screenshot_png.h"
#include "platform/awaitables.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <sched.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace LibraryFixture;

// Pins this process to the first CPU it may use, as `taskset -c` does.
bool pinToOneCpu()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return ::sched_setaffinity(0, sizeof one, &one) == 0;
        }
    }
    return false;
}

// Threads stuck for good would hold up the end of the process, which waits for its pools.
[[noreturn]] void abandonStuckThreads(const char* what)
{
    std::fprintf(stderr, "Stuck for good: %s\n", what);
    std::fflush(stderr);
    std::_Exit(1);
}

// What the painter does with a large stroke: a piece handed to Qt's pool, waited for.
bool qtsPoolAnswers()
{
    QSemaphore done;
    QThreadPool::globalInstance()->start([&done] { done.release(); });
    return done.tryAcquire(1, 60000);
}

Task<QSize> encodedOffTheMainThread(const QImage& image)
{
    const ScreenshotPng png = co_await onWorker([&image] { return ScreenshotPng::encode(image); });
    co_return png.size;
}

TEST(OneCpu, LoadingTheLibraryAndSavingAScreenshotLeaveQtsPoolFree)
{
    ASSERT_TRUE(pinToOneCpu());
    ASSERT_EQ(QThread::idealThreadCount(), 1);
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    QTemporaryDir tmp;
    const QString root = tmp.filePath("Kelvoran");
    MemoryDefaults defaults;
    {
        // Screenshot folders and screenshot records, both read in pieces by the scan.
        Library library(root, defaults, tmp.filePath("fallback"));
        for (int i = 0; i < 40; ++i) {
            CaptureProject folder = makeProject(QString("Folder %1").arg(i), "image", day(1));
            folder.image = "image.png";
            const QString path = root + "/Screenshots/" + idString(folder.id);
            writeProject(path, folder);
            writeFile(path + "/image.png", pngBytes(8, 6));
            library.addScreenshot(pngBytes(8, 6), library.newScreenshotURL(QString("Record %1").arg(i)),
                                  makeProject("x", "image", day(2)));
        }
    }

    Library library(root, defaults, tmp.filePath("fallback"), nullptr, Library::Loading::inBackground);
    library.loadInBackground();
    if (!qtsPoolAnswers())
        abandonStuckThreads("Qt's pool, while the library loads");
    QEventLoop loop;
    QObject::connect(&library, &Library::loaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (library.loading())
        loop.exec();
    if (library.loading())
        abandonStuckThreads("the library's load");
    EXPECT_EQ(library.projects().size(), 80);
    EXPECT_EQ(library.problem(), std::nullopt);

    // A capture's PNG is made off the main thread, in bands, as a screenshot is saved.
    QImage shot(640, 400, QImage::Format_RGB32);
    shot.fill(qRgb(30, 60, 90));
    const Task<QSize> encoded = encodedOffTheMainThread(shot);
    if (!waitUntilDone(encoded, 60000) || !qtsPoolAnswers())
        abandonStuckThreads("the encoding of a screenshot");
    EXPECT_EQ(encoded.result(), shot.size());
}

} // namespace
