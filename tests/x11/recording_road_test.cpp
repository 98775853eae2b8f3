// The road of a recording in the real program: kelvoran://record and kelvoran://stop from a
// second process, the display and a sound server of the test's own recorded into a package
// the library lists.
#include "library/library.h"
#include "platform/memory_defaults.h"
#include "support/pulse_test_daemon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

const QVariantMap recordingSettings{{"captureTarget", "display"}, {"countdown", "0"},
                                    {"microphoneEnabled", "true"}, {"systemAudio", "true"},
                                    {"cameraEnabled", "false"}};

QStringList packages(const Sandbox& sandbox)
{
    return QDir(sandbox.captures() + "/Recordings").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The finished package: its tracks, project, thumbnail and no checkpoint, and the library's
// record of it.
void expectSavedPackage(Sandbox& sandbox, double minimumSeconds)
{
    ASSERT_EQ(packages(sandbox).size(), 1);
    const QDir package(sandbox.captures() + "/Recordings/" + packages(sandbox).first());
    EXPECT_EQ(package.entryList(QDir::Files, QDir::Name),
              (QStringList{"microphone.m4a", "project.json", "screen.mov", "system.m4a", "thumbnail.png"}));
    QFile file(package.filePath("project.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject project = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(project.value("kind").toString(), "video");
    EXPECT_GE(project.value("duration").toDouble(), minimumSeconds);
    EXPECT_EQ(project.value("screen").toObject().value("name").toString(), "screen.mov");
    EXPECT_EQ(project.value("microphone").toObject().value("name").toString(), "microphone.m4a");
    EXPECT_EQ(project.value("systemAudio").toObject().value("name").toString(), "system.m4a");
    const QImage thumbnail(package.filePath("thumbnail.png"));
    EXPECT_EQ(thumbnail.size(), QSize(533, 400)); // the 640 × 480 display, fitted into 600 × 400

    MemoryDefaults defaults;
    Library library(sandbox.captures(), defaults, sandbox.root.filePath("legacy"));
    ASSERT_EQ(library.projects().size(), 1);
    EXPECT_EQ(library.projects().first().id, QUuid(project.value("id").toString()));
    EXPECT_TRUE(library.interrupted().isEmpty());
}

TEST(RecordingRoad, RecordAndStopLinksMakeAListedPackage)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    Sandbox sandbox(server.name(), recordingSettings);
    ASSERT_TRUE(sandbox.start());

    EXPECT_EQ(sandbox.request("kelvoran://record"), 0);
    // The checkpoint is there from the start.
    ASSERT_TRUE(waitUntil([&] {
        return packages(sandbox).size() == 1
               && QFile::exists(sandbox.captures() + "/Recordings/" + packages(sandbox).first()
                                + "/recording-in-progress.json");
    }, 20000));
    waitUntil([] { return false; }, 3000);
    EXPECT_EQ(sandbox.request("kelvoran://stop"), 0);
    const QString project = sandbox.captures() + "/Recordings/" + packages(sandbox).first() + "/thumbnail.png";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(project); }, 20000)) << "the recording was not saved";
    waitUntil([] { return false; }, 300);
    expectSavedPackage(sandbox, 2.0);
    EXPECT_EQ(sandbox.app.state(), QProcess::Running);
}

TEST(RecordingRoad, SigtermDuringARecordingSavesItBeforeQuitting)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    Sandbox sandbox(server.name(), recordingSettings);
    ASSERT_TRUE(sandbox.start());

    EXPECT_EQ(sandbox.request("kelvoran://record"), 0);
    // Once every track is being written the recorder runs; the sound server starts late.
    ASSERT_TRUE(waitUntil([&] {
        if (packages(sandbox).size() != 1)
            return false;
        const QDir package(sandbox.captures() + "/Recordings/" + packages(sandbox).first());
        return package.exists("screen.mov") && package.exists("microphone.m4a") && package.exists("system.m4a");
    }, 20000));
    waitUntil([] { return false; }, 500);
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return sandbox.app.state() == QProcess::NotRunning; }, 25000));
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
    expectSavedPackage(sandbox, 0.5);
}

} // namespace
