// The context of guide actions read from a real application: a Qt window of 200 widgets in a
// process of its own, over the desktop's accessibility bus. Measured on the main thread, as
// the recorder runs them: one key handled while a field has the focus, and the context of
// one click on a button. Runs itself on a private Xvfb display and D-Bus session.
#include "guides/guide_input_monitor.h"
#include "platform/atspi/atspi_accessibility_tree.h"
#include "platform/x11/x11_key_presses.h"
#include "platform/x11/x11_screen_capture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int widgets = 200;
constexpr const char* busVariable = "KELVORAN_BENCH_PRIVATE_BUS";

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The window of the other application: a field, then buttons up to 200 widgets. Prints the
// field's and the last button's centres once on screen.
int runForm(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form"));
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    field->setAccessibleName(QStringLiteral("Search"));
    column->addWidget(field);
    QPushButton* last = nullptr;
    int made = 1;
    while (made < widgets) {
        auto* row = new QHBoxLayout;
        for (int j = 0; j < 10 && made < widgets; ++j, ++made)
            row->addWidget(last = new QPushButton(QStringLiteral("Option %1").arg(made)));
        column->addLayout(row);
    }
    window.move(0, 0);
    window.show();
    window.activateWindow();
    QTimer::singleShot(0, &window, [&] {
        QTextStream out(stdout);
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(last)}) {
            const QPoint c = w->mapToGlobal(w->rect().center());
            out << c.x() << ' ' << c.y() << '\n';
        }
        out.flush();
    });
    return app.exec();
}

struct Setup {
    QProcess form;
    X11ScreenCapture screen;
    AtspiAccessibilityTree tree;
    X11KeyPresses keys;
    GuideInputMonitor monitor{tree, keys, screen};
    CaptureSource source;
    QPoint field, button;

    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        env.insert("KELVORAN_BENCH_FORM", "1");
        form.setProcessEnvironment(env);
        form.start(QCoreApplication::applicationFilePath(), {});
        QByteArray out;
        if (!waitUntil([&] { return (out += form.readAllStandardOutput()).count('\n') >= 2; }, 30000))
            return fail("The form did not start.");
        const QList<QByteArray> lines = out.split('\n');
        field = QPoint(lines[0].split(' ')[0].toInt(), lines[0].split(' ')[1].toInt());
        button = QPoint(lines[1].split(' ')[0].toInt(), lines[1].split(' ')[1].toInt());
        for (const ShareableWindow& w : screen.shareableContent().windows) {
            if (w.owningApplication && w.owningApplication->processID == form.processId()) {
                source.windowID = w.windowID;
                source.windowFrame = w.frame;
            }
        }
        if (!source.windowID)
            return fail("The form's window was not found.");
        if (!waitUntil([&] { return tree.elementAt(button, form.processId(), *source.windowFrame) != nullptr; }, 30000))
            return fail("The form did not come up on the accessibility bus.");
        monitor.start(source, [](const GuideActionContext&) {});
        // The field has the focus from the start: focus events name it once it comes back.
        for (QPoint p : {button, field})
            QProcess::execute("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
        if (!waitUntil(
                [&] {
                    const AccessibleElementPtr focused = tree.focusedElement();
                    return focused && focused->role() == AccessibleRole::textField;
                },
                30000))
            return fail("The form's field did not take the focus.");
        return true;
    }
    static bool fail(const char* why)
    {
        std::fprintf(stderr, "%s\n", why);
        return false;
    }
    ~Setup()
    {
        monitor.stop();
        form.kill();
        form.waitForFinished(5000);
    }
};

Setup* setup = nullptr;

void BM_HandleOneKey(benchmark::State& state)
{
    for (auto _ : state) {
        setup->monitor.handleKey(PressedKey{});
        setup->monitor.reset();
    }
}
BENCHMARK(BM_HandleOneKey)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ContextOfOneClick(benchmark::State& state)
{
    const QRectF area = *setup->source.windowFrame;
    const QPointF point((setup->button.x() - area.x()) / area.width(), (setup->button.y() - area.y()) / area.height());
    for (auto _ : state) {
        const GuideActionContext c = setup->monitor.context(point, setup->source);
        if (c.label.isEmpty())
            state.SkipWithError("the button's label was not read");
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_ContextOfOneClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Starts Xvfb and runs this program again inside a D-Bus session of its own.
int runOnPrivateDisplay(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QProcess xvfb;
    xvfb.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    QByteArray number;
    while (!number.contains('\n') && xvfb.waitForReadyRead(10000))
        number += xvfb.readAllStandardOutput();
    if (number.trimmed().isEmpty()) {
        std::fputs("Xvfb did not start.\n", stderr);
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    env.insert(busVariable, "1");
    env.remove("QT_QPA_PLATFORM");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments{"--", QCoreApplication::applicationFilePath()};
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    run.start("dbus-run-session", arguments);
    run.waitForFinished(-1);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return run.exitCode();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("KELVORAN_BENCH_FORM"))
        return runForm(argc, argv);
    if (!qEnvironmentVariableIsSet(busVariable))
        return runOnPrivateDisplay(argc, argv);
    QApplication app(argc, argv);
    Setup s;
    if (!s.start())
        return 1;
    setup = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
