// The real program ends within two seconds of SIGTERM while it reads what it does not
// control: pictures of many pixels in the capture folder being made into cards, and a pipe
// chosen as a screenshot's logo. How long it took is printed. KELVORAN_SNAPSHOTS names a
// folder to keep screen pictures in, to look at them.
#include "support/large_pictures.h"
#include "support/pipe_trap.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <zlib.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// How far process `pid` has read into any of `files` it holds open; -1 when it holds none.
qint64 furthestReading(qint64 pid, const QStringList& files)
{
    qint64 furthest = -1;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (!files.contains(QFileInfo(fds.filePath(fd)).symLinkTarget()))
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("pos:"))
                furthest = std::max(furthest, line.mid(4).trimmed().toLongLong());
    }
    return furthest;
}

// A zlib bomb: an RGB picture of `size` in one colour whose compressed data goes on, past its
// rows, with `surplus` bytes of zeros that a reader inflates before it is done. The surplus is
// one compressed piece of zeros repeated (each piece starts afresh), so it costs little to make
// and takes about a thousandth of its size in the file.
QByteArray bombPng(QSize size, qint64 surplus)
{
    const auto chunk = LargePictures::detail::appendChunk;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits a sample
    header[9] = 2; // RGB
    chunk(png, "IHDR", header);

    QByteArray data, out(1 << 20, 0);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const auto feed = [&](QByteArray& in, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = uInt(in.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            data.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    // Rows: the first a grey pixel then differences of zero, each after it equal to the one above.
    QByteArray row(1 + qsizetype(size.width()) * 3, 0);
    uLong adler = adler32(0, nullptr, 0);
    for (int y = 0; y < size.height(); ++y) {
        row.fill(0);
        row[0] = y == 0 ? 1 : 2;
        if (y == 0)
            row[1] = row[2] = row[3] = char(128);
        adler = adler32(adler, reinterpret_cast<const Bytef*>(row.constData()), uInt(row.size()));
        feed(row, y == size.height() - 1 ? Z_FULL_FLUSH : Z_NO_FLUSH);
    }
    QByteArray zeros(64 << 20, 0);
    const qsizetype before = data.size();
    feed(zeros, Z_FULL_FLUSH);
    deflateEnd(&stream);
    const QByteArray piece = data.mid(before);
    const uLong zerosAdler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    adler = adler32_combine(adler, zerosAdler, zeros.size());
    for (qint64 added = zeros.size(); added < surplus; added += zeros.size()) {
        data.append(piece);
        adler = adler32_combine(adler, zerosAdler, zeros.size());
    }
    // An empty last block (fixed codes, just its end), then the checksum of all of it.
    data.append("\x03\x00", 2);
    char word[4];
    qToBigEndian(quint32(adler), word);
    data.append(word, 4);
    chunk(png, "IDAT", data);
    chunk(png, "IEND", {});
    return png;
}

// Three 17000 x 17000 screenshots whose data inflates to 6 GB more than their rows, from files
// of 6 MB: the cards read them on workers that the program waits for as it ends.
TEST(QuitWhileReading, SigtermEndsTheProgramWhileLargePicturesAreMadeIntoCards)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});
    const QString screenshots = QDir(sandbox.captures()).filePath("Screenshots");
    ASSERT_TRUE(QDir().mkpath(screenshots));
    const QByteArray picture = bombPng(QSize(17000, 17000), qint64(6) << 30);
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        const QString path = QStringLiteral("%1/Large %2.png").arg(screenshots).arg(i);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(picture), picture.size());
        out.close();
        files.append(QFileInfo(path).canonicalFilePath());
    }
    ASSERT_TRUE(sandbox.start());
    ASSERT_FALSE(sandbox.placedMainWindow(QSize(1190, 780)).isEmpty()) << "the main window did not come up";
    // The sidebar's Library (the window at the top left, no window manager) shows the cards,
    // which read their pictures: under way once the program holds one past its header.
    const qint64 pid = sandbox.app.processId();
    const auto reading = [&] { return furthestReading(pid, files) > 64 * 1024; };
    ASSERT_TRUE(waitUntil(
        [&] {
            sandbox.click(QPoint(68, 162));
            return waitUntil(reading, 5000);
        },
        120000))
        << "no card's picture was read";
    sandbox.grabScreen(QStringLiteral("cards-reading"));
    endWithinTwoSeconds(sandbox);
}

// A pipe typed into the logo's file dialog: opening it would wait for a writer, with the app's
// main thread. The trap is that writer, so a program that opens it fails here and never hangs.
TEST(QuitWhileReading, APipeChosenAsALogoIsRefusedUnopened)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    const QString logo = sandbox.root.filePath("home/logo-pipe.png");
    PipeTrap pipe(logo);
    ASSERT_TRUE(pipe.made());
    ASSERT_TRUE(sandbox.start());
    EXPECT_EQ(sandbox.request("kelvoran://capture?destination=editor"), 0);
    const QStringList main = sandbox.placedMainWindow(QSize(1190, 780));
    ASSERT_FALSE(main.isEmpty()) << "the main window did not come up";

    // Points on the window at the top left. The editor's Branding, its "Show branding" box,
    // Logo, then "Choose logo…", each pressed until the screen shows it took: the box
    // (unchecked), then Text chosen, then Logo.
    const auto pressUntil = [&](QPoint at, QPoint look, const std::function<bool(QColor)>& shows) {
        return waitUntil(
            [&] {
                if (shows(sandbox.grabScreen().pixelColor(look)))
                    return true;
                sandbox.click(at);
                return waitUntil([&] { return shows(sandbox.grabScreen().pixelColor(look)); }, 2000);
            },
            30000);
    };
    const auto chosen = [](QColor c) { return c.blue() > c.red() + 60; };
    const QPoint box(705, 121);
    ASSERT_TRUE(pressUntil(QPoint(847, 43), box, [](QColor c) { return c == Qt::white; })) << "no branding popover";
    ASSERT_TRUE(pressUntil(box, QPoint(905, 150), chosen)) << "branding not switched on";
    ASSERT_TRUE(pressUntil(QPoint(972, 158), QPoint(985, 151), chosen)) << "Logo not chosen";
    sandbox.click(QPoint(744, 196));
    QStringList dialog;
    waitUntil(
        [&] {
            return !(dialog = sandbox.xdotool({"search", "--onlyvisible", "--name", "^Choose logo$"})).isEmpty();
        },
        20000);
    sandbox.grabScreen(QStringLiteral("logo-branding"));
    ASSERT_FALSE(dialog.isEmpty()) << "the logo's file dialog did not show";
    sandbox.xdotool({"windowfocus", "--sync", dialog.first()});
    sandbox.xdotool({"type", "--delay", "5", logo});
    sandbox.xdotool({"key", "Return"});

    // The refusal shows in a box of its own beside the main window.
    ASSERT_TRUE(waitUntil(
        [&] {
            return sandbox.xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"}).size() == 2;
        },
        20000))
        << "no refusal showed";
    sandbox.grabScreen(QStringLiteral("logo-pipe-refused"));
    EXPECT_FALSE(pipe.opened()) << "the program opened the pipe";
    EXPECT_EQ(sandbox.request("kelvoran://library"), 0) << "the program does not answer";
    endWithinTwoSeconds(sandbox);
}

} // namespace
