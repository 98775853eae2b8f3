// Test main for views: a QApplication on the platform the test's environment names
// (offscreen for widget tests, the Xvfb display for X11 tests).
#include "platform/worker_pool.h"

#include <QApplication>
#include <QThreadPool>

#include <gmock/gmock.h>

#include <cstdlib>
#include <unistd.h>

// A run that a test cancelled as it ended resumes through a call queued on the application:
// let such calls run when the test ends, so they neither reach into the next test nor leave
// their coroutine frames behind when the process ends.
class QueuedCallsDrain : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};

// Tesseract's OpenMP reads its thread limit once, as the library loads. Without it (ctest run
// by hand rather than through scripts/test) every reading thread starts a team of its own
// threads, and under load and the sanitizers one reading took minutes. Started again with the
// limit, as the program does.
static void limitOpenMpThreads(char** argv)
{
    if (std::getenv("OMP_THREAD_LIMIT"))
        return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv);
    // execv returned: carry on; only the speed suffers.
}

int main(int argc, char** argv)
{
    limitOpenMpThreads(argv);
    testing::InitGoogleMock(&argc, argv);
    // Listing the tests must not need a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new QueuedCallsDrain);
    const int result = RUN_ALL_TESTS();
    // A picture still being drawn on a worker when the last test ends needs the fonts that
    // go with the application.
    workerPool().waitForDone();
    longWorkPool().waitForDone();
    piecesPool().waitForDone();
    return result;
}
