// The canvas input layer under real X11 pointer events from xdotool. The layer lives in a
// child run of this program on a display of its own, so windows of other tests stay out of
// the pointer's way; the child writes what the layer reported, one line each.
#include "widgets/canvas_input_overlay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

// Xlib last: its macros clash with Qt headers.
#include "x11/private_display.h"

namespace {

constexpr const char* childFlag = "KELVORAN_CANVAS_INPUT_CHILD";

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString point(QPointF p)
{
    return QString::number(p.x(), 'f', 3) + ' ' + QString::number(p.y(), 'f', 3);
}

class ActivationReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange)
            say(static_cast<QWidget*>(watched)->isActiveWindow() ? QStringLiteral("active") : QStringLiteral("inactive"));
        return false;
    }
};

// The child: a window at (100, 100) holding a 200 x 100 layer at its top-left corner, until
// its input closes.
TEST(CanvasInputX11Child, DISABLED_ReportsWhatTheLayerSees)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet(childFlag)) << "run by CanvasInputX11.RealPointerEvents";
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto* layer =
        new EditorCanvasInput([](std::optional<QPointF> p) { say(p ? "move " + point(*p) : QStringLiteral("left")); },
                              [](QPointF a, QPointF b) { say("drag " + point(a) + ' ' + point(b)); },
                              [](QPointF a, QPointF b) { say("end " + point(a) + ' ' + point(b)); }, &window);
    layer->setGeometry(0, 0, 200, 100);
    window.show();
    // The layer asks its window whether it is active, so that is what gets reported; the
    // application's own state can change a moment before the window's.
    ActivationReporter reporter;
    window.installEventFilter(&reporter);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    QTimer::singleShot(500, [] { say(QStringLiteral("ready")); });
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

class CanvasInputX11 : public testing::Test {
protected:
    PrivateDisplay server;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList lines;

    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        env.insert("DISPLAY", server.name());
        env.insert(childFlag, "1");
        env.remove("QT_QPA_PLATFORM");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=CanvasInputX11Child.*"});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(waitFor("ready"));
    }
    void TearDown() override
    {
        child.closeWriteChannel();
        if (!child.waitForFinished(10000))
            child.kill();
    }

    // Reads the child's lines until one starts with `prefix`.
    bool waitFor(const QString& prefix)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                lines.append(line);
                if (line.startsWith(prefix))
                    return true;
            }
            child.waitForReadyRead(200);
        }
        return false;
    }
    // Its output lines; empty when it failed.
    QStringList xdotool(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            ADD_FAILURE() << "xdotool " << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n', Qt::SkipEmptyParts);
    }
};

// Each step waits for the report it causes before the next one: the toolkit merges pointer
// moves that queue up, which a busy machine would otherwise turn into missing lines.
TEST_F(CanvasInputX11, RealPointerEvents)
{
    const auto seen = [this] { return lines.join(" | ").toStdString(); };
    lines.clear();
    // No window manager gives the window focus: moves go unreported, a click still counts.
    xdotool({"mousemove", "150", "125"});
    xdotool({"click", "1"});
    ASSERT_TRUE(waitFor("end 0.250 0.250 0.250 0.250")) << seen();
    // The move went to the window before the press did, so its line would be in by now.
    EXPECT_TRUE(lines.filter("move").isEmpty()) << seen();

    // Focused (the click may already have done it), moves report; a drag 20 points past the
    // right edge reports beyond 1.
    const QStringList windows = xdotool({"search", "--onlyvisible", "--pid", QString::number(child.processId())});
    ASSERT_FALSE(windows.isEmpty());
    if (!lines.contains("active")) {
        xdotool({"windowfocus", windows.first()});
        ASSERT_TRUE(waitFor("active")) << seen();
    }
    const auto step = [&](const QStringList& args, const QString& report) {
        xdotool(args);
        return waitFor(report);
    };
    lines.clear();
    EXPECT_TRUE(step({"mousemove", "200", "150"}, "move 0.500 0.500")) << seen();
    EXPECT_TRUE(step({"mousemove", "150", "125"}, "move 0.250 0.250")) << seen();
    xdotool({"mousedown", "1"});
    EXPECT_TRUE(step({"mousemove", "250", "150"}, "drag 0.250 0.250 0.750 0.500")) << seen();
    EXPECT_TRUE(step({"mousemove", "320", "150"}, "drag 0.250 0.250 1.100 0.500")) << seen();
    EXPECT_TRUE(step({"mouseup", "1"}, "end 0.250 0.250 1.100 0.500")) << seen();

    // Leaving the layer says so; coming back reports the new point at the next move.
    EXPECT_TRUE(step({"mousemove", "150", "150"}, "move 0.250 0.500")) << seen();
    EXPECT_TRUE(step({"mousemove", "500", "400"}, "left")) << seen();
    xdotool({"mousemove", "160", "130"});
    EXPECT_TRUE(step({"mousemove", "170", "130"}, "move 0.350 0.300")) << seen();
}

} // namespace
