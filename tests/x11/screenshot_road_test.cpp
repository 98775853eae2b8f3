// The road of a screenshot in the real program: a running Kelvoran, a kelvoran:// request
// from a second process, a PNG of the screen and its record in the library.
#include "library/bookmark.h"
#include "model/capture_project.h"
#include "library/library.h"
#include "platform/settings_defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

#include <csignal>
#include <functional>
#include <sys/stat.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

TEST(ScreenshotRoad, CaptureUrlFromASecondProcessSavesTheScreenIntoTheLibrary)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    ASSERT_TRUE(sandbox.start());

    EXPECT_EQ(sandbox.request("kelvoran://capture?destination=library"), 0);
    ASSERT_TRUE(waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 20000)) << "no screenshot saved";
    const QStringList files = sandbox.screenshots();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith("Screenshot "));
    const QImage image(files[0]);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1280, 800)) << "the whole display";

    ASSERT_TRUE(waitUntil([&] { return !sandbox.records().isEmpty(); }, 5000));
    const QJsonObject record = sandbox.records().first().toObject();
    EXPECT_EQ(record.value("kind").toString(), "image");
    EXPECT_EQ(record.value("width").toInt(), 1280);
    EXPECT_EQ(record.value("height").toInt(), 800);
    EXPECT_EQ(record.value("savedImagePath").toString(), files[0]);
}

TEST(ScreenshotRoad, EditorDestinationOpensTheEditorWhoseSaveWritesTheFile)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    ASSERT_TRUE(sandbox.start());

    EXPECT_EQ(sandbox.request("kelvoran://capture?destination=editor"), 0);
    const QStringList main = sandbox.mainWindow();
    ASSERT_FALSE(main.isEmpty()) << "the main window did not come up";
    EXPECT_TRUE(sandbox.screenshots().isEmpty()) << "nothing is saved before the user saves";
    auto savePanelAfter = [&](const QString& keys) { return sandbox.savePanelAfter(main.first(), keys); };

    // Ctrl+S on the editor asks where to save a screenshot that was never saved.
    QStringList panel = savePanelAfter("ctrl+s");
    ASSERT_FALSE(panel.isEmpty()) << "no save panel";
    sandbox.xdotool({"windowfocus", "--sync", panel.first()});
    sandbox.xdotool({"key", "Return"});

    ASSERT_TRUE(waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 20000)) << "Return did not save";
    const QStringList files = sandbox.screenshots();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith("Screenshot ")) << files[0].toStdString();
    EXPECT_EQ(QImageReader(files[0]).size(), QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return !sandbox.records().isEmpty(); }, 5000));
    const QJsonObject record = sandbox.records().first().toObject();
    EXPECT_EQ(record.value("kind").toString(), "image");
    EXPECT_EQ(record.value("savedImagePath").toString(), files[0]);

    // Saved once, Ctrl+Shift+S still asks; cancelling it writes nothing more.
    panel = savePanelAfter("ctrl+shift+s");
    ASSERT_FALSE(panel.isEmpty()) << "Save as… did not ask";
    sandbox.xdotool({"windowfocus", "--sync", panel.first()});
    sandbox.xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil(
        [&] {
            return sandbox.xdotool({"search", "--onlyvisible", "--name", "^Save screenshot$"}).isEmpty();
        },
        5000));
    EXPECT_EQ(sandbox.screenshots(), files);
    EXPECT_EQ(sandbox.records().size(), 1);
}

TEST(ScreenshotRoad, SigtermDuringAScrollingScreenshotSavesItIntoTheLibraryFirst)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        PrivateDisplay server(QSize(640, 480));
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        Sandbox sandbox(server.name(), {{"captureTarget", "display"}, {"destination", "editor"}});
        ASSERT_TRUE(sandbox.start());
        EXPECT_EQ(sandbox.request("kelvoran://scroll"), 0);
        QThread::msleep(1500); // the first frame is taken after the prescribed waits
        ASSERT_TRUE(sandbox.screenshots().isEmpty());

        ::kill(static_cast<pid_t>(sandbox.app.processId()), signal);
        ASSERT_TRUE(sandbox.app.waitForFinished(20000)) << signal;
        EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(sandbox.app.exitCode(), 0) << signal;
        const QStringList files = sandbox.screenshots();
        ASSERT_EQ(files.size(), 1) << "the stitched page is in the library, though the setting says editor";
        EXPECT_EQ(QImageReader(files[0]).size(), QSize(640, 480));
        EXPECT_EQ(sandbox.records().size(), 1);
    }
}

TEST(ScreenshotRoad, RecordingPackageNamedRelativelyToASecondProcessIsImported)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});
    const QString downloads = sandbox.root.filePath("home/Downloads");
    const QString package = QDir(downloads).filePath("Demo.kelvoranrecording");
    ASSERT_TRUE(QDir().mkpath(package));
    const CaptureProject project("Demo", "video", 1280, 720);
    QFile file(QDir(package).filePath("project.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(project.toJson()).toJson());
    file.close();
    ASSERT_TRUE(sandbox.start());

    // The running instance has another working folder: the path must arrive whole.
    EXPECT_EQ(sandbox.request("Demo.kelvoranrecording", downloads), 0);
    const QDir recordings(QDir(sandbox.captures()).filePath("Recordings"));
    ASSERT_TRUE(waitUntil([&] { return !recordings.entryList({"*.kelvoranrecording"}, QDir::Dirs).isEmpty(); }, 20000))
        << "the package was not imported";
    const QString imported = recordings.filePath(recordings.entryList({"*.kelvoranrecording"}, QDir::Dirs).first());
    EXPECT_TRUE(QFile::exists(QDir(imported).filePath("project.json")));
    EXPECT_TRUE(QFile::exists(package)) << "the original stays where it was";
}

// A page far taller than the screen, every band different, so each scroll position shows
// different pixels.
QImage tallPage(int width)
{
    QImage page(width, 4000, QImage::Format_RGB32);
    QRandomGenerator random(11);
    QPainter painter(&page);
    for (int y = 0; y < page.height(); y += 20) {
        painter.fillRect(0, y, page.width(), 20,
                         QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
        for (int x = 0; x < page.width(); x += 120)
            painter.fillRect(x + random.bounded(60), y + 4, 40, 12, QColor::fromRgb(random.generate()));
    }
    return page;
}

// Not a test: the page that the scrolling test scrolls, shown by a second copy of this
// program on the test's own display. It covers the screen, stays on top, and prints each
// scroll position.
TEST(ScrollPage, DISABLED_ShowsATallPageUntilKilled)
{
    QScrollArea area;
    area.setWindowFlags(Qt::FramelessWindowHint);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QLabel;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    content->setPixmap(QPixmap::fromImage(tallPage(screen.width())));
    area.setWidget(content);
    area.verticalScrollBar()->setSingleStep(100); // a wheel step scrolls 300 rows
    area.setGeometry(QRect(QPoint(0, 0), screen));
    QObject::connect(area.verticalScrollBar(), &QScrollBar::valueChanged, [](int value) {
        std::printf("scrolled %d\n", value);
        std::fflush(stdout);
    });
    area.show();
    // Kelvoran raises its main window after the first frame; the page goes back on top.
    QTimer raise;
    QObject::connect(&raise, &QTimer::timeout, &area, &QWidget::raise);
    raise.start(100);
    waitUntil([&] { return area.isVisible(); }, 5000);
    std::printf("ready\n");
    std::fflush(stdout);
    waitUntil([] { return false; }, 120000);
}

TEST(ScreenshotRoad, ScrollingScreenshotOfAScrolledWindowIsTallerThanTheScreen)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";

    QProcess page;
    QProcessEnvironment pageEnv = QProcessEnvironment::systemEnvironment();
    pageEnv.remove("QT_QPA_PLATFORM");
    pageEnv.insert("DISPLAY", server.name());
    page.setProcessEnvironment(pageEnv);
    page.start(QCoreApplication::applicationFilePath(),
               {"--gtest_also_run_disabled_tests", "--gtest_filter=ScrollPage.DISABLED_ShowsATallPageUntilKilled"});
    QByteArray output;
    auto scrolled = [&] {
        output += page.readAllStandardOutput();
        const qsizetype at = output.lastIndexOf("scrolled ");
        return at < 0 ? 0 : output.mid(at + 9).split('\n').first().toInt();
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            scrolled();
            return output.contains("ready");
        },
        20000))
        << "the page did not open";

    Sandbox sandbox(server.name(), {{"captureTarget", "display"}, {"destination", "library"}});
    ASSERT_TRUE(sandbox.start());
    waitUntil([] { return false; }, 1000);

    auto xdotool = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", server.name());
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        waitUntil([&] { return p.state() == QProcess::NotRunning; }, 20000);
    };
    // Each request returns once delivered; the capture runs after it, so give it time.
    auto captureFrame = [&] {
        EXPECT_EQ(sandbox.request("kelvoran://scroll"), 0);
        waitUntil([] { return false; }, 2500);
    };

    captureFrame();
    for (int frame = 0; frame < 2; ++frame) {
        const int before = scrolled();
        // Under load the page may be back on top only a moment later: try the wheel again.
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            xdotool({"mousemove", "640", "400", "click", "5"});
            moved = waitUntil([&] { return scrolled() > before; }, 3000);
        }
        ASSERT_TRUE(moved) << "xdotool did not scroll the page";
        waitUntil([] { return false; }, 300);
        captureFrame();
    }

    EXPECT_EQ(sandbox.request("kelvoran://finish-scroll"), 0);
    ASSERT_TRUE(waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 20000)) << "no scrolling screenshot saved";
    const QImage stitched(sandbox.screenshots().first());
    ASSERT_FALSE(stitched.isNull());
    EXPECT_EQ(stitched.width(), 1280);
    EXPECT_EQ(stitched.height(), 800 + scrolled()) << "the first screen plus every scrolled row";
    page.kill();
    page.waitForFinished(5000);
}

} // namespace
