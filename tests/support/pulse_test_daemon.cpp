#include "support/pulse_test_daemon.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

PulseTestDaemon::PulseTestDaemon()
{
    previousServer_ = qgetenv("PULSE_SERVER");
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        problem_ = QStringLiteral("pulseaudio is not installed (scripts/setup installs it)");
        return;
    }
    if (!dir_.isValid()) {
        problem_ = QStringLiteral("no temporary folder for the sound server");
        return;
    }
    const QString socket = dir_.filePath(QStringLiteral("native"));
    QFile config(dir_.filePath(QStringLiteral("daemon.pa")));
    if (!config.open(QIODevice::WriteOnly)) {
        problem_ = QStringLiteral("cannot write the sound server's configuration");
        return;
    }
    // module-sine-source hands out its sound in fixed two-second blocks, unlike a microphone;
    // a tone played into the null output and taken up by a source of its own comes in the
    // short fragments the client asks for.
    config.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                "load-module module-null-sink sink_name=kelvoran_null rate=48000\n"
                                "load-module module-sine sink=kelvoran_null frequency=440\n"
                                "load-module module-remap-source source_name=%2 master=kelvoran_null.monitor\n"
                                "set-default-source %2\n")
                     .arg(socket, QLatin1String(sineSource))
                     .toUtf8());
    config.close();

    // Everything the daemon keeps (runtime files, cookie, state) stays in the private folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir_.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), dir_.filePath(QStringLiteral("state")));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    daemon_.setProcessEnvironment(environment);
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes must not leave its daemon behind.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.setProgram(program);
    daemon_.setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                          QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                          QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                          QStringLiteral("-F"), config.fileName()});
    server_ = QStringLiteral("unix:") + socket;
    if (launch())
        qputenv("PULSE_SERVER", server_.toUtf8());
}

bool PulseTestDaemon::launch()
{
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) {
        problem_ = QStringLiteral("pulseaudio did not start: ") + daemon_.errorString();
        server_.clear();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!pactl({QStringLiteral("info")})) {
        if (daemon_.state() != QProcess::Running || clock.elapsed() > 10000) {
            daemon_.kill();
            daemon_.waitForFinished(2000);
            problem_ = QStringLiteral("pulseaudio did not answer: ") + QString::fromLocal8Bit(daemon_.readAll());
            server_.clear();
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

void PulseTestDaemon::kill()
{
    daemon_.kill();
    daemon_.waitForFinished(5000);
}

bool PulseTestDaemon::restart()
{
    if (server_.isEmpty())
        return false;
    if (daemon_.state() != QProcess::NotRunning)
        kill();
    return launch();
}

PulseTestDaemon::~PulseTestDaemon()
{
    if (previousServer_.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previousServer_);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(2000);
        }
    }
}

bool PulseTestDaemon::pactl(const QStringList& arguments, QString* output) const
{
    if (server_.isEmpty())
        return false;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server_);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
