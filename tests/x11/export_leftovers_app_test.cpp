// The real program after a run killed during an export: the export's file, left beside
// its destination, goes at the next start, and nothing else in that folder does.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

const QString foldersKey = QStringLiteral("exportFolders.v1");

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ExportLeftoversApp, TheNextStartRemovesWhatAnExportCutShortLeft)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    QTemporaryDir videos;
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // What a run killed while it exported leaves: its file, and the folder in its settings.
    const QString leftover = videos.filePath(".kelvoran-export-" + uuid + ".mp4");
    write(leftover, "half a movie");
    const QStringList others{"Talk.mp4", ".kelvoran-export-" + uuid + ".mp4.part", "kelvoran-export-" + uuid + ".mp4"};
    for (const QString& name : others)
        write(videos.filePath(name), "the user's");
    const QByteArray folders = QJsonDocument(QJsonArray{videos.path()}).toJson(QJsonDocument::Compact);
    Sandbox sandbox(server.name(), {{foldersKey, QString::fromUtf8(folders)}});

    ASSERT_TRUE(sandbox.start()) << "the launch did not finish";
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(leftover); }, 20000)) << "the leftover is still there";
    for (const QString& name : others)
        EXPECT_EQ(contents(videos.filePath(name)), "the user's") << name.toStdString();

    // The folder, clean now, is forgotten.
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(10000));
    SettingsDefaults settings(sandbox.settingsFile());
    EXPECT_FALSE(settings.contains(foldersKey));
}

} // namespace
