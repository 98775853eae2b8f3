// The road of a screenshot in the real program: a running Kelvoran, a kelvoran:// request
// from a second process, a PNG of the screen and its record in the library.
#include "library/bookmark.h"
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

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

namespace {

// Waits while this process keeps drawing its own windows.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, 20000);
}

// A Kelvoran with its own home, settings, runtime folder and capture folder.
class Sandbox {
public:
    explicit Sandbox(const QVariantMap& settings)
    {
        for (const char* folder : {"home", "config/Kelvoran", "data", "runtime", "captures"})
            QDir().mkpath(root.filePath(folder));
        ::chmod(QFile::encodeName(root.filePath("runtime")).constData(), 0700);
        env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));

        SettingsDefaults defaults(settingsFile());
        defaults.setString(Library::bookmarkKey, QString::fromUtf8(Bookmark::create(captures())));
        for (auto it = settings.begin(); it != settings.end(); ++it)
            defaults.setString(it.key(), it.value().toString());
        defaults.sync();
    }
    ~Sandbox()
    {
        if (app.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
            app.waitForFinished(10000);
        }
    }

    QString settingsFile() const { return root.filePath("config/Kelvoran/Kelvoran.ini"); }
    QString captures() const { return root.filePath("captures"); }
    QString socket() const
    {
        QString display = qEnvironmentVariable("DISPLAY");
        display.remove(0, 1);
        return QDir(root.filePath("runtime")).filePath("kelvoran-" + display + ".socket");
    }

    bool start()
    {
        app.setProcessEnvironment(env);
        app.start(KELVORAN_BINARY, {});
        return app.waitForStarted(10000) && waitUntil([this] { return QFile::exists(socket()); }, 20000);
    }

    // `kelvoran URL` from a second process; its exit code.
    int request(const QString& url)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(KELVORAN_BINARY, {url});
        waitUntil([&] { return second.state() == QProcess::NotRunning; }, 20000);
        return second.exitCode();
    }

    QStringList screenshots() const
    {
        QStringList files;
        QDirIterator it(QDir(captures()).filePath("Screenshots"), {"*.png"}, QDir::Files);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    // The screenshot records the program wrote, read from its settings.
    QJsonArray records()
    {
        SettingsDefaults defaults(settingsFile());
        return defaults.json(Library::recordsKey(captures())).toArray();
    }

    QTemporaryDir root;
    QProcessEnvironment env;
    QProcess app;
};

TEST(ScreenshotRoad, CaptureUrlFromASecondProcessSavesTheScreenIntoTheLibrary)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Sandbox sandbox({{"captureTarget", "display"}});
    ASSERT_TRUE(sandbox.start());

    EXPECT_EQ(sandbox.request("kelvoran://capture?destination=library"), 0);
    ASSERT_TRUE(waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 20000)) << "no screenshot saved";
    const QStringList files = sandbox.screenshots();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith("Screenshot "));
    const QImage image(files[0]);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1920, 1080)) << "the whole display";

    ASSERT_TRUE(waitUntil([&] { return !sandbox.records().isEmpty(); }, 5000));
    const QJsonObject record = sandbox.records().first().toObject();
    EXPECT_EQ(record.value("kind").toString(), "image");
    EXPECT_EQ(record.value("width").toInt(), 1920);
    EXPECT_EQ(record.value("height").toInt(), 1080);
    EXPECT_EQ(record.value("savedImagePath").toString(), files[0]);
}

// A page far taller than the screen, every row different, so each scroll position shows
// different pixels.
QImage tallPage()
{
    QImage page(1920, 4000, QImage::Format_RGB32);
    QRandomGenerator random(11);
    QPainter painter(&page);
    for (int y = 0; y < page.height(); y += 20) {
        painter.fillRect(0, y, page.width(), 20, QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
        for (int x = 0; x < page.width(); x += 120)
            painter.fillRect(x + random.bounded(60), y + 4, 40, 12, QColor::fromRgb(random.generate()));
    }
    return page;
}

TEST(ScreenshotRoad, ScrollingScreenshotOfAScrolledWindowIsTallerThanTheScreen)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Sandbox sandbox({{"captureTarget", "display"}, {"destination", "library"}});

    // The page to scroll covers the whole display.
    QScrollArea area;
    area.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QLabel;
    content->setPixmap(QPixmap::fromImage(tallPage()));
    area.setWidget(content);
    area.verticalScrollBar()->setSingleStep(100); // a wheel step scrolls 300 rows
    area.setGeometry(0, 0, 1920, 1080);
    area.show();
    ASSERT_TRUE(waitUntil([&] { return area.isVisible(); }, 5000));
    waitUntil([] { return false; }, 300);

    ASSERT_TRUE(sandbox.start());
    waitUntil([] { return false; }, 1000);
    area.raise();
    area.activateWindow();
    waitUntil([] { return false; }, 300);

    auto scrollDown = [&] {
        const int before = area.verticalScrollBar()->value();
        run("xdotool", {"mousemove", "960", "540", "click", "5"});
        waitUntil([&] { return area.verticalScrollBar()->value() > before; }, 5000);
        waitUntil([] { return false; }, 300);
    };

    EXPECT_EQ(sandbox.request("kelvoran://scroll"), 0); // first frame
    waitUntil([] { return false; }, 1500);
    for (int frame = 0; frame < 2; ++frame) {
        area.raise();
        scrollDown();
        EXPECT_EQ(sandbox.request("kelvoran://scroll"), 0);
        waitUntil([] { return false; }, 1500);
    }
    const int scrolled = area.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "xdotool did not scroll the page";

    EXPECT_EQ(sandbox.request("kelvoran://finish-scroll"), 0);
    ASSERT_TRUE(waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 20000)) << "no scrolling screenshot saved";
    const QImage stitched(sandbox.screenshots().first());
    ASSERT_FALSE(stitched.isNull());
    EXPECT_EQ(stitched.width(), 1920);
    EXPECT_EQ(stitched.height(), 1080 + scrolled) << "the first screen plus every scrolled row";
}

} // namespace
