// The script that registers Kelvoran's desktop entry for kelvoran:// links, run in a private
// home as a new user's clone would run it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString scripts = QStringLiteral(KELVORAN_TEST_DATA "/../../scripts");

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError())};
}

QProcessEnvironment privateHome(const QTemporaryDir& home, const QString& path)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.insert("PATH", path);
    return environment;
}

TEST(DesktopEntry, RegistersTheLinkHandlerSoTheDesktopNamesIt)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("xdg-mime").isEmpty()) << "scripts/setup installs xdg-utils";
    QTemporaryDir home;
    const QProcessEnvironment environment = privateHome(home, qEnvironmentVariable("PATH"));
    const Outcome registered = run(scripts + "/register-desktop-entry", {"/opt/kelvoran/kelvoran"}, environment);
    EXPECT_EQ(registered.exitCode, 0) << registered.err.toStdString();
    EXPECT_TRUE(registered.err.isEmpty()) << registered.err.toStdString();

    const Outcome query = run("xdg-mime", {"query", "default", "x-scheme-handler/kelvoran"}, environment);
    EXPECT_EQ(query.out, "kelvoran.desktop");
    QFile entry(home.filePath("data/applications/kelvoran.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("Exec=env OMP_THREAD_LIMIT=1 /opt/kelvoran/kelvoran %u\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/kelvoran;"));
}

TEST(DesktopEntry, SaysSoWhenTheDesktopToolsAreMissing)
{
    // A PATH with the shell's basic tools but neither xdg-utils nor desktop-file-utils.
    QTemporaryDir home;
    const QString bin = home.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    for (const char* tool : {"bash", "dirname", "mkdir", "sed", "mv"}) {
        const QString found = QStandardPaths::findExecutable(tool);
        ASSERT_FALSE(found.isEmpty()) << tool;
        ASSERT_TRUE(QFile::link(found, bin + "/" + tool));
    }
    const Outcome registered = run(scripts + "/register-desktop-entry", {"/opt/kelvoran/kelvoran"}, privateHome(home, bin));
    EXPECT_NE(registered.exitCode, 0);
    EXPECT_TRUE(registered.err.contains("could not register itself for kelvoran:// links")) << registered.err.toStdString();
    EXPECT_TRUE(registered.err.contains("desktop entry cache")) << registered.err.toStdString();
    // The entry itself is there for the launcher.
    EXPECT_TRUE(QFile::exists(home.filePath("data/applications/kelvoran.desktop")));
}

} // namespace
