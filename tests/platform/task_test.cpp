#include "platform/awaitables.h"
#include "platform/task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Runs the event loop until the task finishes (or a generous limit passes).
template <typename T>
void waitFor(const Task<T>& task)
{
    QElapsedTimer clock;
    clock.start();
    while (!task.isDone() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(task.isDone());
}

Task<int> delayedValue(int value, std::chrono::milliseconds delay)
{
    co_await sleepFor(delay);
    co_return value;
}

TEST(Task, RunsEagerlyUntilItsFirstSuspension)
{
    std::vector<std::string> log;
    auto flow = [&]() -> Task<> {
        log.push_back("start");
        co_await sleepFor(1ms);
        log.push_back("resumed");
    };
    Task<> task = flow();
    ASSERT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_FALSE(task.isDone());
    waitFor(task);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "resumed"}));
}

TEST(Task, AwaitsChildTasksAndTheirValuesInOrder)
{
    std::vector<int> order;
    auto flow = [&]() -> Task<int> {
        const int a = co_await delayedValue(1, 30ms);
        order.push_back(a);
        const int b = co_await delayedValue(2, 1ms);
        order.push_back(b);
        co_return a + b;
    };
    Task<int> task = flow();
    waitFor(task);
    EXPECT_EQ(task.result(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Task, AlreadyFinishedChildIsNotAwaitedTwice)
{
    auto immediate = []() -> Task<int> { co_return 7; };
    auto flow = [&]() -> Task<int> { co_return co_await immediate() * 2; };
    Task<int> task = flow();
    EXPECT_TRUE(task.isDone());
    EXPECT_EQ(task.result(), 14);
}

TEST(Task, WorkRunsOffTheMainThreadAndResumesOnIt)
{
    QThread* const main = QThread::currentThread();
    QThread* worker = nullptr;
    QThread* resumedOn = nullptr;
    auto flow = [&]() -> Task<int> {
        const int v = co_await onWorker([&] {
            worker = QThread::currentThread();
            return 41;
        });
        resumedOn = QThread::currentThread();
        co_return v + 1;
    };
    Task<int> task = flow();
    waitFor(task);
    EXPECT_EQ(task.result(), 42);
    EXPECT_NE(worker, main);
    EXPECT_EQ(resumedOn, main);
}

TEST(Task, SerialQueueRunsJobsOneAtATimeInOrderOnOneThread)
{
    SerialQueue& queue = SerialQueue::named("com.kelvoran.test");
    EXPECT_EQ(&queue, &SerialQueue::named("com.kelvoran.test"));
    std::vector<int> order; // touched only on the queue
    QThread* threads[2] = {};
    auto flow = [&]() -> Task<> {
        for (int i = 0; i < 2; ++i)
            co_await onQueue(queue, [&, i] {
                QThread::msleep(i == 0 ? 20 : 0);
                order.push_back(i);
                threads[i] = QThread::currentThread();
            });
    };
    // Two flows interleave on the queue; each job runs whole before the next.
    for (int i = 0; i < 5; ++i)
        queue.post([&order, i] { order.push_back(100 + i); });
    Task<> task = flow();
    waitFor(task);
    queue.drain();
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5), (std::vector<int>{100, 101, 102, 103, 104}));
    EXPECT_EQ(order[5], 0);
    EXPECT_EQ(order[6], 1);
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_NE(threads[0], QThread::currentThread());
}

TEST(Task, ExceptionReachesTheAwaitingCaller)
{
    auto failing = []() -> Task<int> {
        co_await sleepFor(1ms);
        throw std::runtime_error("disk full");
    };
    std::string caught;
    auto flow = [&]() -> Task<> {
        try {
            co_await failing();
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    Task<> task = flow();
    waitFor(task);
    EXPECT_NO_THROW(task.result());
    EXPECT_EQ(caught, "disk full");
}

TEST(Task, ExceptionFromWorkerIsRethrownOnTheMainThread)
{
    auto flow = []() -> Task<int> {
        co_return co_await onWorker([]() -> int { throw std::invalid_argument("bad frame"); });
    };
    Task<int> task = flow();
    waitFor(task);
    EXPECT_THROW(task.result(), std::invalid_argument);
}

TEST(Task, CancelledTaskStopsAtItsNextResume)
{
    int steps = 0;
    auto flow = [&]() -> Task<> {
        for (int i = 0; i < 100; ++i) {
            co_await sleepFor(5ms);
            ++steps;
        }
    };
    Task<> task = flow();
    task.cancel();
    waitFor(task);
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(task.isCancelled());
    EXPECT_THROW(task.result(), TaskCancelled);
}

TEST(Task, CancellingAParentCancelsTheChildItAwaits)
{
    bool childFinished = false;
    Task<int> child;
    auto makeChild = [&]() -> Task<int> {
        co_await sleepFor(20ms);
        childFinished = true;
        co_return 1;
    };
    auto flow = [&]() -> Task<> {
        child = makeChild();
        co_await child;
    };
    Task<> parent = flow();
    parent.cancel();
    waitFor(parent);
    EXPECT_TRUE(child.isCancelled());
    EXPECT_FALSE(childFinished);
    EXPECT_THROW(parent.result(), TaskCancelled);
}

TEST(Task, DestroyedContextCancelsTheTask)
{
    bool delivered = false;
    auto* window = new QObject;
    auto flow = [&]() -> Task<> {
        co_await sleepFor(10ms);
        delivered = true;
    };
    Task<> task = flow();
    task.cancelWith(window);
    delete window;
    waitFor(task);
    EXPECT_FALSE(delivered);
    EXPECT_THROW(task.result(), TaskCancelled);
}

Task<> sleepForAnHour()
{
    co_await sleepFor(1h);
}

Task<> awaitSleeper(Task<>& child)
{
    child = sleepForAnHour();
    co_await child;
}

// However a sleeping task is cancelled, it ends at the next turn of the event loop rather
// than when its time is up, so what it holds goes with its owner.
TEST(Task, ACancelledSleepEndsAtTheNextTurnOfTheLoop)
{
    for (const char* how : {"itself", "its parent", "its context"}) {
        SCOPED_TRACE(how);
        Task<> child;
        Task<> task = how == std::string("its parent") ? awaitSleeper(child) : sleepForAnHour();
        if (how == std::string("its context")) {
            auto* window = new QObject;
            task.cancelWith(window);
            delete window;
        } else {
            task.cancel();
        }
        EXPECT_FALSE(task.isDone());
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(task.isDone());
        EXPECT_THROW(task.result(), TaskCancelled);
        if (how == std::string("its parent")) {
            EXPECT_THROW(child.result(), TaskCancelled);
        }
    }
}

TEST(Task, ResultBeforeFinishingIsALogicError)
{
    Task<int> task = delayedValue(1, 5ms);
    EXPECT_THROW(task.result(), std::logic_error);
    waitFor(task);
    EXPECT_EQ(task.result(), 1);
}

} // namespace
