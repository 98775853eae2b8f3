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

TEST(ScrolledTextWindow, PageDownFramesStitchBackEveryLineOnceInOrder)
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
        for (int line = 1; line <= 200; ++line)
            out.write(QStringLiteral("                Line %1 of the numbered page\n").arg(line).toUtf8());
    }
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.start("xedit", {"-geometry", "760x520+0+0", file});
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

    // Whole lines only: the pane leaves the room for a line it cannot show whole empty, while
    // the next page shows a line there, so a frame that took it in would not match the page.
    const QList<std::pair<int, int>> lines = textLines(first);
    const int gap = lines[1].first - lines[0].second - 1;
    const int visible = int(lines.size());
    const QRect area(pane->left(), pane->top(), pane->width(), lines.back().second + 1 + gap / 2);
    first = screen.grabScreenArea(area, false);

    // Keys go to the window under the pointer.
    display.xdotool({"mousemove", QString::number(area.center().x()), QString::number(area.center().y())});
    ScrollStitcher::StitchedImage stitched(first);
    QImage previous = first;
    const int pages = 3;
    for (int page = 1; page <= pages; ++page) {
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
    reader.start("tesseract", {picture, "-", "--psm", "6"});
    ASSERT_TRUE(reader.waitForFinished(120000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());

    // A page down keeps the last line in view, so each page adds one line fewer than it shows.
    QList<int> expected;
    for (int line = 1; line <= visible + pages * (visible - 1); ++line)
        expected.append(line);
    QList<int> read;
    static const QRegularExpression number(QStringLiteral("(\\d+) of the"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        read.append(it.next().captured(1).toInt());
    EXPECT_EQ(read, expected) << text.toStdString();
}

} // namespace
