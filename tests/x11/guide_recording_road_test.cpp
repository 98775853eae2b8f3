// Step guides recorded in the real program, as a person records them: the capture panel's
// step guide, or a recording with the guide switch on, and clicks on the buttons of another
// application. On a display and a D-Bus session of the test's own with the desktop's
// accessibility bus, so the program reads the buttons' names as it would on a desktop.
#include "guides/guide_file.h"
#include "guides/step_guide.h"
#include "guides/step_marker.h"
#include "guides/step_image.h"
#include "library/bookmark.h"
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "support/child_display.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "x11/kelvoran_sandbox.h"

namespace {

constexpr const char* childVariable = "KELVORAN_GUIDE_ROAD_CHILD";
const QSize screenSize(1280, 800);
const QString buttonsApplication = QStringLiteral("kelvoran-buttons");
const QStringList buttonNames{"Open settings", "Save draft", "Send report"};

ChildDisplay guideDisplay()
{
    // Settings the accessibility bus stores stay in memory, never in the user's own.
    return {.screen = "1280x800x24",
            .environment = {"GSETTINGS_BACKEND=memory"},
            .launcher = {"dbus-run-session"},
            .timeoutMs = 280000};
}

const QVariantMap guideSettings{{"captureTarget", "display"},
                                {"countdown", "0"},
                                {"microphoneEnabled", "false"},
                                {"systemAudio", "false"},
                                {"cameraEnabled", "false"}};

// Turns the desktop's accessibility on, as a user who records guides has it.
bool enableAccessibility()
{
    QProcess send;
    send.start("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                             "variant:boolean:true"});
    return send.waitForFinished(30000) && send.exitCode() == 0;
}

// Showing controls of `application` found by name on the accessibility bus, with their
// frames on the screen; a name that never appears is missing from the answer.
QHash<QString, QRect> locate(const Sandbox& sandbox, const QString& application, const QStringList& names)
{
    QProcess walk;
    walk.setProcessEnvironment(sandbox.env);
    walk.start("/usr/bin/python3",
               QStringList{QStringLiteral(KELVORAN_TEST_DATA "/../x11/helper/atspi_locate.py"), application} + names);
    if (!walk.waitForFinished(120000)) {
        walk.kill();
        walk.waitForFinished(5000);
    }
    QHash<QString, QRect> found;
    const QString said = QString::fromUtf8(walk.readAllStandardOutput());
    for (const QString& line : said.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.section('\t', 1).split(' ');
        if (f.size() == 4)
            found.insert(line.section('\t', 0, 0), QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()));
    }
    if (found.size() != names.size())
        ADD_FAILURE() << said.toStdString() << walk.readAllStandardError().toStdString();
    return found;
}

// The window that opened right under `opener`, aligned with its right edge: a popup, which
// Qt leaves off the accessibility bus.
QRect popupUnder(const Sandbox& sandbox, const QRect& opener)
{
    QRect found;
    waitUntil(
        [&] {
            const QStringList windows = sandbox.xdotool(
                {"search", "--onlyvisible", "--pid", QString::number(sandbox.app.processId())});
            for (const QString& w : windows) {
                const QRect frame = sandbox.windowGeometry(w);
                if (std::abs(frame.right() - opener.right()) <= 2 && frame.top() > opener.bottom()
                    && frame.top() <= opener.bottom() + 12 && frame.height() > 60) {
                    found = frame;
                    return true;
                }
            }
            return false;
        },
        60000);
    return found;
}

void clickAt(const Sandbox& sandbox, QPoint p)
{
    sandbox.xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    sandbox.xdotool({"click", "1"});
}

// Whether a window whose name is exactly `title` shows; waits up to `timeoutMs` for `shows`.
bool windowShows(const Sandbox& sandbox, const QString& title, bool shows = true, int timeoutMs = 60000)
{
    return waitUntil(
        [&] { return sandbox.xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).isEmpty() != shows; },
        timeoutMs);
}

// Answers the guide's save panel: `name` typed over the suggested one, or the suggestion kept.
bool answerSavePanel(const Sandbox& sandbox, const QString& name = {})
{
    QStringList panel;
    if (!waitUntil(
            [&] {
                return !(panel = sandbox.xdotool({"search", "--onlyvisible", "--name", "^Save step guide$"})).isEmpty();
            },
            60000))
        return false;
    sandbox.xdotool({"windowfocus", "--sync", panel.first()});
    if (!name.isEmpty()) {
        sandbox.xdotool({"key", "--clearmodifiers", "ctrl+a"});
        sandbox.xdotool({"type", "--delay", "30", name});
    }
    sandbox.xdotool({"key", "Return"});
    return windowShows(sandbox, QStringLiteral("Save step guide"), false);
}

// The window of buttons the guides are recorded in, in a process of its own.
struct ButtonWindow {
    QProcess process;
    QHash<QString, QRect> buttons;

    bool start(const Sandbox& sandbox)
    {
        QProcessEnvironment env = sandbox.env;
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(BUTTON_WINDOW), {"900", "60"});
        if (!process.waitForStarted(10000))
            return false;
        QByteArray out;
        const bool ready = waitUntil(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains("ready\n");
            },
            60000);
        for (const QString& line : QString::fromUtf8(out).split('\n')) {
            const QStringList f = line.section('\t', 1).split(' ');
            if (f.size() == 4)
                buttons.insert(line.section('\t', 0, 0), QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()));
        }
        if (!ready || buttons.size() != buttonNames.size())
            return false;
        // The program reads the buttons' names from the bus: they must be there before a click.
        const QHash<QString, QRect> onBus = locate(sandbox, buttonsApplication, buttonNames);
        for (const QString& name : buttonNames) {
            if (onBus.value(name) != buttons.value(name)) {
                ADD_FAILURE() << name.toStdString() << " is elsewhere on the accessibility bus";
                return false;
            }
        }
        return true;
    }
    // On top of whatever the program showed since.
    void raise(const Sandbox& sandbox) const
    {
        for (const QString& w : sandbox.xdotool({"search", "--onlyvisible", "--name", "^Kelvoran buttons$"}))
            sandbox.xdotool({"windowraise", w});
    }
    ~ButtonWindow()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

std::optional<StepGuide> readGuide(const QString& path)
{
    try {
        return GuideFile::read(path, RegularFile::RefuseLinks);
    } catch (...) {
        return std::nullopt;
    }
}

// Waits until the guide file holds `steps` steps.
bool guideHolds(const QString& path, qsizetype steps)
{
    return waitUntil(
        [&] {
            const std::optional<StepGuide> guide = readGuide(path);
            return guide && guide->steps.size() == steps;
        },
        60000);
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60;
}

// Whether the marker's colour lies within three pixels of `tip` in `image`.
bool markerColourAt(const QImage& image, QPoint tip, QRgb colour)
{
    for (int y = tip.y() - 3; y <= tip.y() + 3; ++y)
        for (int x = tip.x() - 3; x <= tip.x() + 3; ++x)
            if (image.rect().contains(x, y) && near(image.pixel(x, y), colour))
                return true;
    return false;
}

// Each step of `guide` is the click on one of `clicked`, in order: its point within a pixel of
// where the pointer pressed, its instruction from the button's accessible name, and its
// arrow's tip drawn at that point of the full-size screenshot.
void expectStepsOf(const StepGuide& guide, const ButtonWindow& window, const QStringList& clicked)
{
    ASSERT_EQ(guide.steps.size(), clicked.size());
    const QRgb colour = QColor(QLatin1Char('#') + guide.markerStyle().color).rgb();
    for (qsizetype i = 0; i < clicked.size(); ++i) {
        SCOPED_TRACE(clicked[i].toStdString());
        const GuideStep& step = guide.steps[i];
        const QPoint pressed = window.buttons.value(clicked[i]).center();
        EXPECT_NEAR(step.click.x() * screenSize.width(), pressed.x(), 1.0);
        EXPECT_NEAR(step.click.y() * screenSize.height(), pressed.y(), 1.0);
        EXPECT_EQ(step.instruction.toStdString(), QStringLiteral("Click %1.").arg(clicked[i]).toStdString());

        const QImage picture = StepImage::decode(step.imagePNG);
        ASSERT_EQ(picture.size(), screenSize);
        const std::optional<QImage> marked = renderStepMarker(step, int(i) + 1, guide.markerStyle());
        ASSERT_TRUE(marked.has_value());
        const QPoint tip(qRound(step.click.x() * picture.width()), qRound(step.click.y() * picture.height()));
        EXPECT_FALSE(markerColourAt(picture, tip, colour)) << "the screenshot itself has the marker's colour there";
        EXPECT_TRUE(markerColourAt(*marked, tip, colour)) << "no arrow tip at the click";
    }
}

class GuideRecordingRoad : public testing::Test {
protected:
    // The program, set to capture the whole display, once its main window shows.
    bool startProgram()
    {
        if (!enableAccessibility()) {
            ADD_FAILURE() << "the accessibility bus did not turn on";
            return false;
        }
        sandbox = std::make_unique<Sandbox>(qEnvironmentVariable("DISPLAY"), guideSettings);
        sandbox->env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        if (!window.start(*sandbox)) {
            ADD_FAILURE() << "the window of buttons did not come up: "
                          << window.process.readAllStandardError().toStdString();
            return false;
        }
        return sandbox->start() && !sandbox->mainWindow().isEmpty();
    }
    // Clicks a showing control of Kelvoran's, found by its accessible name.
    bool press(const QString& name)
    {
        const QRect control = locate(*sandbox, QStringLiteral("Kelvoran"), {name}).value(name);
        if (control.isEmpty())
            return false;
        clickAt(*sandbox, control.center());
        return true;
    }
    QString home() const { return sandbox->root.filePath("home"); }

    std::unique_ptr<Sandbox> sandbox;
    ButtonWindow window;
};

// The capture panel's step guide: three clicks on the buttons become three steps; a click on
// the recorder's own panel becomes none; "Stop and edit" ends it and Kelvoran comes back.
TEST_F(GuideRecordingRoad, StepGuideFromTheCapturePanelRecordsTheClickedButtons)
{
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, guideDisplay());
        return;
    }
    ASSERT_TRUE(startProgram());
    const QRect opener = locate(*sandbox, QStringLiteral("Kelvoran"), {"Step guide…"}).value("Step guide…");
    ASSERT_FALSE(opener.isEmpty());
    clickAt(*sandbox, opener.center());
    // "Start step guide" is the options' last row, at their left margin.
    const QRect options = popupUnder(*sandbox, opener);
    ASSERT_FALSE(options.isEmpty()) << "the step guide's options did not open";
    clickAt(*sandbox, QPoint(options.left() + 40, options.bottom() - 28));
    ASSERT_TRUE(answerSavePanel(*sandbox, "Checkout guide"));
    const QString file = QDir(home()).filePath("Checkout guide.kelvguide");
    ASSERT_TRUE(guideHolds(file, 0)) << "no empty guide was saved at the chosen path";
    ASSERT_TRUE(windowShows(*sandbox, "Kelvoran step recorder")) << "the recorder panel did not show";
    ASSERT_TRUE(windowShows(*sandbox, "Kelvoran", false)) << "the main window stayed on the screen";

    window.raise(*sandbox);
    clickAt(*sandbox, window.buttons.value(buttonNames[0]).center());
    ASSERT_TRUE(guideHolds(file, 1));
    clickAt(*sandbox, window.buttons.value(buttonNames[1]).center());
    ASSERT_TRUE(guideHolds(file, 2));
    // A press on the panel's own Save button: a command, not a step.
    ASSERT_TRUE(press("Save"));
    clickAt(*sandbox, window.buttons.value(buttonNames[2]).center());
    ASSERT_TRUE(guideHolds(file, 3));
    ASSERT_TRUE(press("Stop and edit"));
    ASSERT_TRUE(windowShows(*sandbox, "Kelvoran step recorder", false)) << "the recorder panel stayed";
    ASSERT_TRUE(windowShows(*sandbox, "Kelvoran")) << "the main window did not come back";

    const std::optional<StepGuide> guide = readGuide(file);
    ASSERT_TRUE(guide.has_value());
    EXPECT_EQ(guide->title, "Checkout guide");
    expectStepsOf(*guide, window, buttonNames);
    EXPECT_EQ(sandbox->app.state(), QProcess::Running);
}

// A recording with the guide switch on: its clicks become steps of the guide while the video
// keeps its own click track, and the saved recording links the guide.
TEST_F(GuideRecordingRoad, RecordingWithTheGuideSwitchKeepsBothClickTracks)
{
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, guideDisplay());
        return;
    }
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(press("Recording"));
    ASSERT_TRUE(press("Create step guide"));
    ASSERT_FALSE(locate(*sandbox, QStringLiteral("Kelvoran"), {"Create step guide=checked"}).isEmpty())
        << "the guide switch did not turn on";
    EXPECT_EQ(sandbox->request("kelvoran://record"), 0);
    ASSERT_TRUE(waitUntil([&] { return sandbox->clickControlsFooter(true); }, 60000))
        << "the recording controls did not show";
    ASSERT_TRUE(answerSavePanel(*sandbox)) << "no save panel for the guide";
    const QString file = QDir(home()).filePath("Walkthrough.kelvguide");
    ASSERT_TRUE(guideHolds(file, 0));

    const QDir recordings(sandbox->captures() + "/Recordings");
    QString package;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList found = recordings.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            package = found.size() == 1 ? recordings.filePath(found.first()) : QString();
            return !package.isEmpty() && QFile::exists(package + "/screen.mov");
        },
        60000))
        << "the recording did not start";

    window.raise(*sandbox);
    const QStringList clicked{buttonNames[0], buttonNames[2]};
    clickAt(*sandbox, window.buttons.value(clicked[0]).center());
    ASSERT_TRUE(guideHolds(file, 1));
    clickAt(*sandbox, window.buttons.value(clicked[1]).center());
    ASSERT_TRUE(guideHolds(file, 2));
    EXPECT_EQ(sandbox->request("kelvoran://stop"), 0);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(package + "/thumbnail.png"); }, 60000))
        << "the recording was not saved";

    const std::optional<StepGuide> guide = readGuide(file);
    ASSERT_TRUE(guide.has_value());
    expectStepsOf(*guide, window, clicked);

    QFile json(package + "/project.json");
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const CaptureProject project =
        CaptureProject::fromJson(JsonReader(QJsonDocument::fromJson(json.readAll()).object(), QString()));
    ASSERT_TRUE(project.guideBookmark.has_value()) << "the recording does not link its guide";
    EXPECT_EQ(Bookmark::resolve(*project.guideBookmark).path, file);
    ASSERT_TRUE(project.clicks.has_value()) << "the video lost its click track";
    ASSERT_EQ(project.clicks->size(), clicked.size());
    for (qsizetype i = 0; i < clicked.size(); ++i) {
        const QPoint pressed = window.buttons.value(clicked[i]).center();
        EXPECT_NEAR((*project.clicks)[i].x * screenSize.width(), pressed.x(), 1.0);
        EXPECT_NEAR((*project.clicks)[i].y * screenSize.height(), pressed.y(), 1.0);
    }
    EXPECT_EQ(sandbox->app.state(), QProcess::Running);
}

} // namespace
