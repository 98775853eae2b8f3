// A second `kelvoran` hands its request to the running one and exits.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/stat.h>

namespace {

// A Kelvoran with its own home, settings and runtime folder, so the test touches no
// user files and meets no other instance.
class Sandbox {
public:
    Sandbox()
    {
        for (const char* folder : {"home", "config", "data", "runtime"})
            QDir().mkpath(root.filePath(folder));
        ::chmod(QFile::encodeName(root.filePath("runtime")).constData(), 0700);
        env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    }

    QString socket() const
    {
        QString display = qEnvironmentVariable("DISPLAY");
        display.remove(0, 1);
        return QDir(root.filePath("runtime")).filePath("kelvoran-" + display + ".socket");
    }

    void start(QProcess& process, const QStringList& args) const
    {
        process.setProcessEnvironment(env);
        process.start(KELVORAN_BINARY, args);
    }

    // Starts the instance; true once it listens.
    bool startInstance(QProcess& process) const
    {
        start(process, {});
        if (!process.waitForStarted(10000))
            return false;
        for (int i = 0; i < 200 && !QFile::exists(socket()); ++i)
            QThread::msleep(50);
        return QFile::exists(socket());
    }

    QTemporaryDir root;
    QProcessEnvironment env;
};

void stop(QProcess& app)
{
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    app.waitForFinished(10000);
}

TEST(InstanceForwarding, SecondProcessForwardsAcceptedRequestsAndRefusesOthers)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Sandbox sandbox;
    QProcess first;
    ASSERT_TRUE(sandbox.startInstance(first)) << "the first process makes its socket";
    EXPECT_EQ(QFileInfo(sandbox.socket()).permissions()
                  & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              0);

    struct Case {
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {{"kelvoran://library"}, 0},
        {{}, 0},
        {{"https://example.com"}, 2},
        {{"Missing.kelvoranrecording"}, 2},
    };
    for (const Case& c : cases) {
        QProcess second;
        sandbox.start(second, c.args);
        ASSERT_TRUE(second.waitForFinished(10000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(second.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(first.state(), QProcess::Running);

    stop(first);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(sandbox.socket())) << "a clean exit removes the socket";
}

TEST(InstanceForwarding, EveryQuitSignalEndsCleanlyAndRemovesTheSocket)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Sandbox sandbox;
        QProcess app;
        ASSERT_TRUE(sandbox.startInstance(app));
        ::kill(static_cast<pid_t>(app.processId()), signal);
        ASSERT_TRUE(app.waitForFinished(10000)) << strsignal(signal);
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << strsignal(signal);
        EXPECT_EQ(app.exitCode(), 0) << strsignal(signal);
        EXPECT_FALSE(QFile::exists(sandbox.socket())) << strsignal(signal);
    }
}

TEST(InstanceForwarding, AStartWithoutTheThreadLimitRunsAgainUnderItsOwnNameWithIt)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Sandbox sandbox;
    sandbox.env.remove("OMP_THREAD_LIMIT");
    QProcess app;
    ASSERT_TRUE(sandbox.startInstance(app));
    const QString proc = "/proc/" + QString::number(app.processId());
    QFile name(proc + "/comm");
    ASSERT_TRUE(name.open(QIODevice::ReadOnly));
    EXPECT_EQ(name.readAll().trimmed(), "kelvoran") << "ps, top and killall find it by this name";
    QFile environment(proc + "/environ");
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    EXPECT_TRUE(environment.readAll().split('\0').contains("OMP_THREAD_LIMIT=1"));
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace
