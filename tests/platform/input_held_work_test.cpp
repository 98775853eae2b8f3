// Work done while the user's input is held: its caller never goes on before the work has
// ended, even when the application quits meanwhile and event loops no longer run.
#include "platform/input_held_work.h"
#include "platform/quit_request.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// A quit ends every event loop of the thread, and makes each later one return at once: such
// a process cannot go on with other tests, so each case runs in a process of its own.
TEST(InputHeldWork, TheCallerWaitsForTheWorkWhenTheApplicationQuits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case& c : {Case{"a value", false}, Case{"a failure", true}}) {
        SCOPED_TRACE(c.name);
        const auto quitDuringWork = [&c] {
            std::string problem;
            // What the work uses lives in this frame: the work writes to it up to its end.
            std::atomic<int> steps{0};
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            try {
                const int result = runHoldingInput([&steps, &c] {
                    // Stops between its pieces once it hears of the quit; bounded, should
                    // it never hear.
                    const QDeadlineTimer deadline(60000);
                    while (!quitRequested() && !deadline.hasExpired()) {
                        ++steps;
                        QThread::msleep(1);
                    }
                    QThread::msleep(50); // its last piece
                    steps = -1;
                    if (c.throws)
                        throw std::runtime_error("stopped");
                    return 42;
                });
                if (c.throws)
                    problem = "the failure was not passed on";
                else if (result != 42)
                    problem = "returned " + std::to_string(result);
            } catch (const std::runtime_error& error) {
                if (!c.throws)
                    problem = std::string("threw ") + error.what();
            }
            if (problem.empty() && steps != -1)
                problem = "returned before the work ended";
            if (problem.empty() && !quitRequested())
                problem = "the work was not told of the quit";
            std::fputs(problem.c_str(), stderr);
            std::_Exit(problem.empty() ? 0 : 1);
        };
        EXPECT_EXIT(quitDuringWork(), testing::ExitedWithCode(0), "");
    }
}

} // namespace
