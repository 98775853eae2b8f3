// The real program on a machine with one CPU, as `taskset -c` makes one: Qt's global pool has
// a single thread then, shared with Qt's painter.
#include "model/capture_project.h"
#include "model/json_codec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <sched.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// Pins this process, and so every process it starts from now on, to its first CPU.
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

// A screenshot kept as a folder of its own, with a picture for its card.
void addScreenshotFolder(const QString& captures, int number)
{
    CaptureProject project(QString("Capture %1").arg(number), "image", 48, 32);
    project.image = "image.png";
    const QString folder = QDir(captures).filePath("Screenshots/" + project.id.toString(QUuid::WithoutBraces).toUpper());
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(qRgb(number % 256, 90, 160));
    ASSERT_TRUE(picture.save(QDir(folder).filePath("image.png")));
    QFile file(QDir(folder).filePath("project.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Json::encode(project, Json::Pretty));
}

TEST(OneCpuApp, LaunchesWithAThousandCapturesTakesTenScreenshotsAndQuits)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    ASSERT_TRUE(pinToOneCpu());
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    for (int i = 0; i < 1000; ++i)
        ASSERT_NO_FATAL_FAILURE(addScreenshotFolder(sandbox.captures(), i));

    ASSERT_TRUE(sandbox.start()) << "the launch did not finish";
    EXPECT_FALSE(sandbox.mainWindow().isEmpty()) << "no main window";
    QStringList seconds;
    for (int shot = 1; shot <= 10; ++shot) {
        QElapsedTimer clock;
        clock.start();
        QString errors;
        ASSERT_EQ(sandbox.request("kelvoran://capture?destination=library", {}, &errors), 0)
            << "screenshot " << shot << ": " << errors.toStdString();
        ASSERT_TRUE(waitUntil([&] { return sandbox.records().size() == shot; }, 60000))
            << "screenshot " << shot << " was never saved";
        seconds.append(QString::number(clock.elapsed() / 1000.0, 'f', 2));
    }
    std::printf("Seconds per screenshot on one CPU: %s\n", qPrintable(seconds.join(", ")));
    EXPECT_EQ(sandbox.screenshots().size(), 10);

    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(30000)) << "the program did not end on SIGTERM";
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
}

} // namespace
