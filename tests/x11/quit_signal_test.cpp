// Quitting the real program where Qt's own quit is dropped: SIGTERM while the screenshot asked
// for at the start is on its way (its own wait, before the main loop runs), and a quit with
// the redaction review open, a sheet that turns down its window's close. The program ends
// within two seconds, cleanly, and a screenshot on its way is written whole and listed by
// the next start.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

const QRgb rootColour = qRgb(0x33, 0x66, 0xcc);
// "Suggest redactions" in the editor of a main window placed at the corner at 1190 × 780.
constexpr QPoint redactionsButton(1154, 94);

void paintRoot(const Sandbox& sandbox)
{
    QProcess root;
    root.setProcessEnvironment(sandbox.env);
    root.start("xsetroot", {"-solid", QColor(rootColour).name()});
    ASSERT_TRUE(root.waitForFinished(10000));
}

// Every file the capture folder's Screenshots holds, hidden ones too.
QStringList screenshotFolder(const Sandbox& sandbox)
{
    const QDir folder(QDir(sandbox.captures()).filePath("Screenshots"));
    QStringList files;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        files.append(info.filePath());
    return files;
}

// The file decodes whole to the screen it was taken of: a cut file would lose rows.
bool showsTheScreen(const QString& file, QSize screen)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    if (image.size() != screen)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != rootColour)
                return false;
        }
    }
    return true;
}

// The screenshot records list exactly `files`, by name.
bool recordsList(Sandbox& sandbox, const QStringList& files)
{
    const QJsonArray records = sandbox.records();
    if (records.size() != files.size())
        return false;
    const QByteArray text = QJsonDocument(records).toJson(QJsonDocument::Compact);
    for (const QString& file : files) {
        if (!text.contains(QFileInfo(file).fileName().toUtf8()))
            return false;
    }
    return true;
}

// Sends SIGTERM to a process from a thread of its own the moment `name` is made in `folder`:
// polling would come too late for a step that takes a millisecond.
class SigtermOnCreate {
public:
    SigtermOnCreate(const QString& folder, const QByteArray& name) : name_(name)
    {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0)
            inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~SigtermOnCreate()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool ok() const { return fd_ >= 0; }
    void arm(pid_t pid)
    {
        thread_ = std::thread([this, pid] {
            alignas(inotify_event) char buffer[4096];
            while (!stop_) {
                pollfd ready{fd_, POLLIN, 0};
                if (::poll(&ready, 1, 50) <= 0)
                    continue;
                const ssize_t got = ::read(fd_, buffer, sizeof buffer);
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->len > 0 && name_ == event->name) {
                        sentAt_ = std::chrono::steady_clock::now();
                        ::kill(pid, SIGTERM);
                        sent_ = true;
                        return;
                    }
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        });
    }
    bool sent() const { return sent_; }
    std::chrono::steady_clock::time_point sentAt() const { return sentAt_; }

private:
    QByteArray name_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> sent_{false};
    std::chrono::steady_clock::time_point sentAt_;
};

// The sandbox's program, sent SIGTERM at `sent`, ends by itself, cleanly and within two
// seconds.
void endedWithinTwoSeconds(Sandbox& sandbox, std::chrono::steady_clock::time_point sent, const char* moment)
{
    ASSERT_TRUE(sandbox.app.waitForFinished(60000)) << "still running a minute after SIGTERM";
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    std::printf("SIGTERM %s: ended %lld ms after it\n", moment, static_cast<long long>(took));
    EXPECT_LE(took, 2000);
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
}

TEST(QuitSignal, SigtermWhileTheStartsScreenshotIsSavedEndsTheProgramAndKeepsThePicture)
{
    const QSize screen(1280, 800);
    PrivateDisplay server(screen);
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    // A moment the test watches for, or none: SIGTERM as the Screenshots folder is made, the
    // picture encoded and its file about to be written.
    const struct {
        const char* moment;
        std::function<bool(Sandbox&)> reached;
    } cases[] = {
        {"as its socket file appears", [](Sandbox& s) { return QFile::exists(s.socket()); }},
        {"as soon as it listens", [](Sandbox& s) { return s.listening(); }},
        {"as the picture's file is written", {}},
        {"once the screenshot's file is in place", [](Sandbox& s) { return !s.screenshots().isEmpty(); }},
    };
    int taken = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
        ASSERT_NO_FATAL_FAILURE(paintRoot(sandbox));
        SigtermOnCreate onFolder(sandbox.captures(), "Screenshots");
        ASSERT_TRUE(onFolder.ok());

        // No Kelvoran runs: this start becomes the instance and takes the screenshot first.
        sandbox.app.setProcessEnvironment(sandbox.env);
        sandbox.app.start(KELVORAN_BINARY, {"kelvoran://capture?destination=library"});
        ASSERT_TRUE(sandbox.app.waitForStarted(10000));
        const auto pid = static_cast<pid_t>(sandbox.app.processId());
        std::chrono::steady_clock::time_point sent;
        if (c.reached) {
            ASSERT_TRUE(waitUntil([&] { return c.reached(sandbox); }, 30000)) << "the moment never came";
            sent = std::chrono::steady_clock::now();
            ::kill(pid, SIGTERM);
        } else {
            onFolder.arm(pid);
            ASSERT_TRUE(waitUntil([&] { return onFolder.sent(); }, 30000)) << "the picture was never written";
            sent = onFolder.sentAt();
        }
        ASSERT_NO_FATAL_FAILURE(endedWithinTwoSeconds(sandbox, sent, c.moment));

        // Taken or not, nothing cut short is left: each file there decodes whole.
        const QStringList files = screenshotFolder(sandbox);
        EXPECT_LE(files.size(), 1) << files.join(", ").toStdString();
        for (const QString& file : files)
            EXPECT_TRUE(showsTheScreen(file, screen)) << file.toStdString();
        if (!c.reached) {
            EXPECT_EQ(files.size(), 1) << "the picture on its way was not kept";
        }
        if (files.isEmpty())
            continue;
        ++taken;

        // The next start lists it.
        ASSERT_TRUE(sandbox.start());
        EXPECT_TRUE(waitUntil([&] { return recordsList(sandbox, files); }, 30000))
            << QJsonDocument(sandbox.records()).toJson().toStdString();
        ASSERT_NO_FATAL_FAILURE(endWithinTwoSeconds(sandbox));
    }
    EXPECT_GE(taken, 2);
}

// A system tray of the test's own, so the program has its tray menu: it owns the screen's
// tray selection and embeds the icon that asks to dock at its left end. Served while the test
// waits.
class TrayHost {
public:
    TrayHost(const QString& display, QPoint at) : dpy_(XOpenDisplay(display.toLocal8Bit().constData())), at_(at)
    {
        if (!dpy_)
            return;
        const int screen = DefaultScreen(dpy_);
        const Window root = RootWindow(dpy_, screen);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0x404040;
        window_ = XCreateWindow(dpy_, root, at.x(), at.y(), 48, 24, 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(dpy_, window_);
        opcode_ = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_OPCODE", False);
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
        const Atom selection = XInternAtom(dpy_, name.constData(), False);
        XSetSelectionOwner(dpy_, selection, window_, CurrentTime);
        owned_ = XGetSelectionOwner(dpy_, selection) == window_;
        XSync(dpy_, False);
    }
    ~TrayHost()
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }

    bool ok() const { return owned_; }
    // Embeds an icon that asked to dock; true once one is docked.
    bool serve()
    {
        while (XPending(dpy_) > 0) {
            XEvent event;
            XNextEvent(dpy_, &event);
            // Opcode 0 of the tray protocol: dock the window the message names.
            if (event.type == ClientMessage && event.xclient.message_type == opcode_ && event.xclient.data.l[1] == 0) {
                const auto icon = static_cast<Window>(event.xclient.data.l[2]);
                XAddToSaveSet(dpy_, icon);
                XReparentWindow(dpy_, icon, window_, 0, 0);
                XMapRaised(dpy_, icon);
                XSync(dpy_, False);
                docked_ = true;
            }
        }
        return docked_;
    }
    // A point on the docked icon.
    QPoint icon() const { return at_ + QPoint(11, 11); }

private:
    Display* dpy_;
    QPoint at_;
    Window window_ = 0;
    Atom opcode_ = 0;
    bool owned_ = false;
    bool docked_ = false;
};

// The redaction review turns down its window's close and asks its editor instead, so Qt's
// quit, which closes the windows first, was called off while it showed.
TEST(QuitSignal, EveryQuitWithTheRedactionReviewOpenEndsTheProgram)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    const struct {
        const char* way;
        std::function<void(Sandbox&, TrayHost&)> quit;
    } cases[] = {
        {"SIGTERM", [](Sandbox& sandbox, TrayHost&) { ASSERT_NO_FATAL_FAILURE(endWithinTwoSeconds(sandbox)); }},
        {"the tray menu's Quit Kelvoran",
         [](Sandbox& sandbox, TrayHost& tray) {
             // The main window's menu bar waits behind the sheet; the tray's menu does not.
             const auto windows = [&] {
                 return sandbox.xdotool({"search", "--onlyvisible", "--pid", QString::number(sandbox.app.processId())});
             };
             const QStringList before = windows();
             QString menu;
             const auto menuShows = [&] {
                 for (const QString& w : windows()) {
                     if (!before.contains(w) && sandbox.windowGeometry(w).height() > 60)
                         menu = w;
                 }
                 return !menu.isEmpty();
             };
             for (int attempt = 0; attempt < 5 && !menuShows(); ++attempt) {
                 const QPoint at = tray.icon();
                 sandbox.xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "3"});
                 waitUntil(menuShows, 5000);
             }
             ASSERT_FALSE(menu.isEmpty()) << "the tray menu did not show";
             // "Quit Kelvoran" is its last item.
             const QRect frame = sandbox.windowGeometry(menu);
             QElapsedTimer clock;
             clock.start();
             sandbox.click(QPoint(frame.center().x(), frame.bottom() - 14));
             ASSERT_TRUE(waitUntil([&] { return sandbox.app.state() == QProcess::NotRunning; }, 60000))
                 << "still running a minute after Quit Kelvoran";
             std::printf("ended %lld ms after Quit Kelvoran\n", static_cast<long long>(clock.elapsed()));
             EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
             EXPECT_EQ(sandbox.app.exitCode(), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        TrayHost tray(server.name(), QPoint(1230, 776));
        ASSERT_TRUE(tray.ok()) << "the tray selection was not ours";
        Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
        ASSERT_TRUE(sandbox.start());
        ASSERT_TRUE(waitUntil([&] { return tray.serve(); }, 30000)) << "the tray icon never docked";
        EXPECT_EQ(sandbox.request("kelvoran://capture?destination=editor"), 0);
        ASSERT_FALSE(sandbox.placedMainWindow(QSize(1190, 780)).isEmpty()) << "the main window did not come up";

        // "Suggest redactions" at the toolbar's right end, until the review shows.
        const auto review = [&] {
            return sandbox.xdotool({"search", "--onlyvisible", "--name", "^Review suggested redactions$"});
        };
        for (int attempt = 0; attempt < 5 && review().isEmpty(); ++attempt) {
            sandbox.click(redactionsButton);
            waitUntil([&] { return !review().isEmpty(); }, 20000);
        }
        ASSERT_FALSE(review().isEmpty()) << "the redaction review did not show";

        ASSERT_NO_FATAL_FAILURE(c.quit(sandbox, tray));
    }
}

} // namespace
