// A guide whose one step is a 17000 x 17000 picture, as large as the open check lets through,
// opened in the real program: while the step's card is drawn the program keeps answering, and
// SIGTERM ends it within two seconds. KELVORAN_SNAPSHOTS names a folder to keep screen
// pictures in, to look at them.
#include "guides/guide_file.h"
#include "guides/guide_file_entry.h"
#include "guides/step_guide.h"
#include "guides/step_guide_recorder.h"
#include "model/json_codec.h"
#include "support/large_pictures.h"

#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

const QColor stepColour(40, 120, 200);

// The most a process has held resident, from its status.
qint64 peakMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

class HugeStepPictureRoad : public ::testing::Test {
protected:
    HugeStepPictureRoad() : sandbox(server.name(), {})
    {
        const QString guidePath = sandbox.root.filePath("home/Whole screen.kelvguide");
        StepGuide guide;
        guide.title = QStringLiteral("Whole screen");
        guide.steps.append(GuideStep(QStringLiteral("Look at the whole screen."),
                                     LargePictures::solidPng(QSize(17000, 17000), stepColour), QPointF(0.3, 0.3)));
        GuideFile::write(guidePath, guide);
        GuideFileEntry entry;
        entry.path = guidePath;
        entry.bookmark = guidePath.toUtf8();
        entry.title = guide.title;
        entry.count = 1;
        entry.updated = Timestamp::now();
        SettingsDefaults defaults(sandbox.settingsFile());
        defaults.setJsonText(StepGuideRecorder::recentKey, Json::encode(QList<GuideFileEntry>{entry}, Json::Compact));
        defaults.sync();
    }

    void click(QPoint at) const
    {
        sandbox.xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    QImage screen(const QString& name = QStringLiteral("screen")) const
    {
        const QByteArray kept = qgetenv("KELVORAN_SNAPSHOTS");
        const QString file = kept.isEmpty() ? sandbox.root.filePath("screen.png")
                                            : QString::fromUtf8(kept) + "/" + name + ".png";
        QProcess grab;
        grab.setProcessEnvironment(sandbox.env);
        grab.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "1280x800", "-i",
                              server.name(), "-frames:v", "1", file});
        grab.waitForFinished(20000);
        return QImage(file);
    }
    // The list of guides shows: its "New guide" button is drawn in the selected violet.
    bool showsList() const
    {
        const QColor c = screen().pixelColor(1100, 56);
        return c.blue() > 150 && c.red() < 120 && c.green() < 110;
    }

    PrivateDisplay server{QSize(1280, 800)};
    Sandbox sandbox;
};

TEST_F(HugeStepPictureRoad, TheProgramAnswersAndEndsWhileTheCardIsDrawn)
{
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    ASSERT_TRUE(sandbox.start());
    const QStringList main = sandbox.placedMainWindow(QSize(1190, 780));
    ASSERT_FALSE(main.isEmpty()) << "the main window did not come up";

    // The sidebar's "Step guides", then the row's "Edit": the card starts drawing its picture.
    click({83, 205});
    ASSERT_TRUE(waitUntil([&] { return showsList(); }, 20000)) << "the list of guides did not show";
    click({1077, 196});
    // Opening reads the whole picture once to check it; then the editor shows, its card first
    // in a grey of its own while it draws.
    QImage shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown = screen(QStringLiteral("huge-step-drawing"));
            const QColor c = shown.pixelColor(1100, 56);
            return !(c.blue() > 150 && c.red() < 120 && c.green() < 110);
        },
        240000))
        << "the editor did not show";
    const QColor card = shown.pixelColor(692, 600);
    EXPECT_TRUE(card.isValid() && card != stepColour && card.red() == card.blue())
        << "the card was not being drawn: " << card.name().toStdString();

    // The program answers a second process while it draws.
    EXPECT_EQ(sandbox.request("kelvoran://library"), 0);
    std::printf("%lld MB resident at most\n", static_cast<long long>(peakMegabytes(sandbox.app.processId())));

    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(120000)) << "still running two minutes after SIGTERM";
    const qint64 took = clock.elapsed();
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(took));
    EXPECT_LE(took, 2000);
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
}

} // namespace
