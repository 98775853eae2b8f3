// A Kelvoran whose media module is missing: screenshots and windows work as ever, the
// missing file is named in a sentence, and nothing crashes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

TEST(MissingMediaModule, ScreenshotsAndWindowsWorkAndTheFileIsNamed)
{
    // The program and its app module in a folder of their own, without the media module
    // beside them or in the installed place, ../lib/kelvoran/.
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    ASSERT_TRUE(QDir(install.path()).mkpath("bin"));
    const QString binary = install.filePath("bin/kelvoran");
    ASSERT_TRUE(QFile::copy(KELVORAN_BINARY, binary));
    const QString appModule = QFileInfo(KELVORAN_BINARY).dir().filePath("kelvoran-app.so");
    ASSERT_TRUE(QFile::link(appModule, install.filePath("bin/kelvoran-app.so")));
    ASSERT_TRUE(QFile::exists(QFileInfo(KELVORAN_BINARY).dir().filePath("kelvoran-media.so")));

    PrivateDisplay server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    sandbox.app.setProcessEnvironment(sandbox.env);
    sandbox.app.start(binary, {"kelvoran://capture?destination=library"});
    ASSERT_TRUE(sandbox.app.waitForStarted(10000));

    EXPECT_TRUE(waitUntil([&] { return sandbox.records().size() == 1; }, 30000)) << "the screenshot was not saved";
    EXPECT_EQ(sandbox.screenshots().size(), 1);
    EXPECT_FALSE(sandbox.mainWindow().isEmpty()) << "the main window did not come";
    QString errors;
    const QString sentence =
        QStringLiteral("Kelvoran could not load its media program file “%1”").arg(install.filePath("lib/kelvoran/kelvoran-media.so"));
    EXPECT_TRUE(waitUntil(
        [&] {
            errors += QString::fromUtf8(sandbox.app.readAllStandardError());
            return errors.contains(sentence);
        },
        30000))
        << errors.toStdString();

    // Still serving: a second screenshot, asked for by another program, is saved too.
    EXPECT_EQ(sandbox.request("kelvoran://capture?destination=library"), 0);
    EXPECT_TRUE(waitUntil([&] { return sandbox.records().size() == 2; }, 30000)) << "the second screenshot was not saved";
    sandbox.app.terminate();
    ASSERT_TRUE(sandbox.app.waitForFinished(20000));
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
}

} // namespace
