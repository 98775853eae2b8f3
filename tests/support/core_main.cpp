// Test main for logic: a QCoreApplication, so timers, queued calls and coroutines work.
#include <QCoreApplication>

#include <gmock/gmock.h>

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

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    QCoreApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new QueuedCallsDrain);
    return RUN_ALL_TESTS();
}
