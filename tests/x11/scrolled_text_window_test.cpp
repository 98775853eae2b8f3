// A real text window scrolled a page at a time with Page Down, its frames grabbed from the
// screen and stitched, then read back by the tesseract command: every line is there, once,
// in order.
#include "capture/scroll_stitcher.h"
#include "model/kelv_error.h"
#include "platform/x11/x11_screen_capture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Xlib last: its macros clash with Qt and GoogleTest names.
#include "x11/private_display.h"

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
    }
    return true;
}

// The window on the screen, in root coordinates.
QRect screenRect(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

// The text pane of the editor: the window whose full-height child, a narrow scroll bar, runs
// down its left side. Returns the part right of the scroll bar.
std::optional<QRect> textPane(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<QRect> found;
    const QRect self = screenRect(display, window);
    for (unsigned int i = 0; i < count && !found; ++i) {
        const QRect child = screenRect(display, children[i]);
        if (self.height() > 200 && child.width() < 20 && child.height() >= self.height() - 2)
            found = self.adjusted(child.right() - self.left() + 2, 0, 0, 0);
    }
    for (unsigned int i = 0; i < count && !found; ++i)
        found = textPane(display, children[i]);
    if (children)
        XFree(children);
    return found;
}

bool inked(const QImage& image, int y)
{
    // Only the middle of the pane: the caret sits at its left edge.
    for (int x = image.width() / 10; x < (9 * image.width()) / 10; ++x)
        if (qGray(image.pixel(x, y)) < 128)
            return true;
    return false;
}

// The rows of each line of text, top to bottom.
QList<std::pair<int, int>> textLines(const QImage& image)
{
    QList<std::pair<int, int>> lines;
    for (int y = 0; y < image.height(); ++y) {
        if (!inked(image, y))
            continue;
        if (!lines.isEmpty() && lines.back().second == y - 1)
            lines.back().second = y;
        else
            lines.append({y, y});
    }
    return lines;
}

// What paging through an editor showed.
struct Paged {
    int visible = 0; // whole lines in the first frame
    int pages = 0;   // Page Down presses
    QList<int> read; // the line numbers tesseract read in the stitched page, top to bottom
};

// Opens `lines` numbered lines in xedit with `geometry` on a display of its own, grabs its
// text pane (cut above the room it leaves for a line it cannot show whole when
// `wholeLinesOnly`), presses Page Down `pages` times (to the last line when 0), stitches
// every new frame onto the page and reads the page back with the tesseract command.
void pageThrough(int lines, const QString& geometry, bool wholeLinesOnly, int pages, Paged& paged)
{
    PrivateDisplay display(QSize(1024, 768));
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());

    // The numbers stand well inside the window, where frames are compared.
    QTemporaryDir folder;
    const QString file = folder.filePath("numbered.txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (int line = 1; line <= lines; ++line)
            out.write(QStringLiteral("                Line %1 of the numbered page\n").arg(line).toUtf8());
    }
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.start("xedit", {"-geometry", geometry, file});
    ASSERT_TRUE(editor.waitForStarted(10000)) << "xedit is missing";
    const auto stop = qScopeGuard([&] {
        editor.kill();
        editor.waitForFinished(5000);
    });

    TestClient client(display.name());
    ASSERT_TRUE(client.ok());
    std::optional<QRect> pane;
    X11ScreenCapture screen(display.name());
    QImage first;
    // The pane exists once the window is mapped; it is drawn a moment later.
    ASSERT_TRUE(waitFor([&] {
        XSync(client.display(), False);
        pane = textPane(client.display(), DefaultRootWindow(client.display()));
        if (!pane)
            return false;
        first = screen.grabScreenArea(*pane, false);
        return textLines(first).size() >= 8;
    })) << "the text window did not show its lines";

    const QList<std::pair<int, int>> shown = textLines(first);
    const int gap = shown[1].first - shown[0].second - 1;
    paged.visible = int(shown.size());
    // The pane leaves the room for a line it cannot show whole empty, while the next page
    // shows a line there.
    const QRect area = wholeLinesOnly
                           ? QRect(pane->left(), pane->top(), pane->width(), shown.back().second + 1 + gap / 2)
                           : *pane;
    first = screen.grabScreenArea(area, false);
    // A page down keeps the last line in view.
    paged.pages = pages > 0 ? pages : (lines - paged.visible + paged.visible - 2) / (paged.visible - 1);

    // Keys go to the window under the pointer.
    display.xdotool({"mousemove", QString::number(area.center().x()), QString::number(area.center().y())});
    ScrollStitcher::StitchedImage stitched(first);
    QImage previous = first;
    for (int page = 1; page <= paged.pages; ++page) {
        display.xdotool({"key", "Next"});
        // The new page once it has been drawn whole: two grabs in a row alike.
        QImage next;
        ASSERT_TRUE(waitFor([&] {
            const QImage grab = screen.grabScreenArea(area, false);
            const bool settled = grab != previous && grab == next;
            next = grab;
            return settled;
        })) << "page " << page << " did not scroll";
        try {
            stitched = ScrollStitcher::stitch(stitched, previous, next);
        } catch (const KelvError& error) {
            FAIL() << "page " << page << " was refused: " << error.what();
        }
        previous = next;
    }

    // Twice the size reads more surely.
    const QImage page = stitched.image();
    const QString picture = folder.filePath("page.png");
    ASSERT_TRUE(page.scaled(page.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(picture));
    QProcess reader;
    QProcessEnvironment readerEnv = QProcessEnvironment::systemEnvironment();
    readerEnv.insert("OMP_THREAD_LIMIT", "1");
    reader.setProcessEnvironment(readerEnv);
    reader.start("tesseract", {picture, "-", "--psm", "6"});
    ASSERT_TRUE(reader.waitForFinished(300000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    static const QRegularExpression number(QStringLiteral("(\\d+) of the"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        paged.read.append(it.next().captured(1).toInt());
}

TEST(ScrolledTextWindow, PageDownFramesStitchBackEveryLineOnceInOrder)
{
    Paged paged;
    ASSERT_NO_FATAL_FAILURE(pageThrough(200, "760x520+0+0", true, 3, paged));
    // A page down keeps the last line in view, so each page adds one line fewer than it shows.
    QList<int> expected;
    for (int line = 1; line <= paged.visible + paged.pages * (paged.visible - 1); ++line)
        expected.append(line);
    EXPECT_EQ(paged.read, expected);
}

TEST(ScrolledTextWindow, TheWholePaneJoinsWhereItLeavesTheLastLineUndrawn)
{
    // The pane as a user drags over it, with the room under its last whole line that the
    // next page fills: the join used to slice or double the line there.
    for (const char* geometry : {"760x560+0+0", "760x566+0+0"}) {
        Paged paged;
        ASSERT_NO_FATAL_FAILURE(pageThrough(120, geometry, false, 0, paged)) << geometry;
        QList<int> expected;
        for (int line = 1; line <= 120; ++line)
            expected.append(line);
        EXPECT_EQ(paged.read, expected) << geometry;
    }
}

} // namespace
