// The scroll stitcher on synthetic pages: frames are cut from a known page at known offsets,
// so every stitched result can be compared with the page itself.
#include "capture/scroll_stitcher.h"
#include "model/kelv_error.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace ScrollStitcher;

namespace {

const std::string changedSize = "The capture area changed size. Finish this screenshot and start another.";
const std::string sameFrame = "This looks like the same frame. Scroll down, leaving some overlap, then add it again.";
const std::string cannotAlign =
    "Could not align these frames reliably. Scroll back slightly so more of the previous frame is visible. "
    "Sticky headers or animation can prevent stitching.";
const std::string heightLimit = "This screenshot has reached the 40,000-pixel height limit. Finish it and start another.";
const std::string noJoin =
    "Kelvoran could not find where this frame joins the page. Scroll back a little and add it again.";

void setGrey(QImage& image, int x, int y, int grey)
{
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgb(grey, grey, grey);
}

// White page with lines of dark glyphs made of strokes, like text.
QImage textPage(int width, int height, quint32 seed = 7)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QRandomGenerator random(seed);
    for (int top = 6; top + 11 < height; top += 19) {
        int x = 4 + random.bounded(20);
        while (x + 8 < width) {
            const int glyphs = 2 + random.bounded(8);
            for (int g = 0; g < glyphs && x + 8 < width; ++g, x += 8) {
                // Strokes: mostly vertical runs, as in letters.
                for (int dx = 0; dx < 7; ++dx) {
                    if (random.bounded(100) >= 45)
                        continue;
                    const int from = random.bounded(5);
                    const int to = 6 + random.bounded(5);
                    const int ink = 20 + random.bounded(40);
                    for (int y = from; y <= to; ++y)
                        setGrey(page, x + dx, top + y, ink);
                }
            }
            x += 6 + random.bounded(10);
        }
    }
    return page;
}

QImage noise(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setGrey(image, x, y, random.bounded(256));
    return image;
}

// Horizontal stripes repeating every `period` rows.
QImage stripes(int width, int height, int period)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setGrey(image, x, y, (y % period) * 255 / (period - 1));
    return image;
}

// A page of `lines` text lines, `pitch` rows apart, each numbered; the text starts well
// inside the outer tenth, where the numbers are looked at.
QImage numberedPage(int width, int lines, int pitch, const QString& text = QStringLiteral("Line %1 of the numbered page"))
{
    QImage page(width, lines * pitch + 10, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pitch * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < lines; ++line)
        painter.drawText(QRect(width / 5, 5 + line * pitch, width, pitch), Qt::AlignLeft | Qt::AlignVCenter,
                         text.contains(u'%') ? text.arg(line + 1) : text);
    return page;
}

QImage frameAt(const QImage& page, int top, int height)
{
    return page.copy(0, top, page.width(), height);
}

QImage paintRect(QImage image, const QRect& area, const std::function<int(int, int)>& grey)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            setGrey(image, x, y, grey(x, y));
    return image;
}

std::string failureOf(const StitchedImage& current, const QImage& previous, const QImage& next)
{
    try {
        stitch(current, previous, next);
    } catch (const KelvError& error) {
        return error.what();
    }
    return "no error";
}

TEST(ScrollStitcher, StitchesFramesBackIntoThePage)
{
    // 1000-row frames: the first step moves 300 rows, which the coarse search meets on its
    // grid (125, 131, ...); 350 and 353 lie between grid points and need the fine search.
    // The last step, 700 rows, is more than half a frame.
    const QImage page = textPage(400, 2703);
    const int tops[] = {0, 300, 650, 1003, 1703};
    StitchedImage stitched(frameAt(page, 0, 1000));
    QImage previous = frameAt(page, 0, 1000);
    int expectedHeight = 1000;
    for (int i = 1; i < 5; ++i) {
        QImage next = frameAt(page, tops[i], 1000);
        stitched = stitch(stitched, previous, next);
        expectedHeight += tops[i] - tops[i - 1];
        ASSERT_EQ(stitched.height(), expectedHeight) << "after the frame at " << tops[i];
        previous = next;
        next.fill(Qt::red); // what the caller does with its frame later never reaches the page
    }
    previous.fill(Qt::red);
    EXPECT_EQ(stitched.stripCount(), 5);
    const QImage result = stitched.image();
    ASSERT_EQ(result.size(), page.size());
    EXPECT_TRUE(result.convertToFormat(QImage::Format_RGB32) == page);
}

TEST(ScrollStitcher, SearchPlanFollowsTheFrameHeight)
{
    struct Case {
        int height, step, smallest, limit;
    };
    const Case cases[] = {
        {1000, 6, 125, 917},                                    // coarse overlaps 125, 131, ..., 911
        {100, 1, 12, 92},                                       // overlaps 12 to 91
        {40, 1, 8, 37},      {64, 1, 8, 59},    {65, 1, 8, 60}, // 65 / 8 is also 8
        {149, 1, 18, 137},   {150, 1, 18, 138}, {2160, 14, 270, 1980},
    };
    for (const Case& c : cases) {
        const SearchPlan plan = searchPlan(c.height);
        EXPECT_EQ(plan.step, c.step) << c.height;
        EXPECT_EQ(plan.smallestOverlap, c.smallest) << c.height;
        EXPECT_EQ(plan.limit, c.limit) << c.height;
    }
}

TEST(ScrollStitcher, SmallOverlapsJoinOnceAFewRowsAgree)
{
    // Overlaps below an eighth of the frame are found too; four agreeing rows are the least.
    const QImage page = noise(300, 400, 11);
    const QImage first = frameAt(page, 0, 100);
    StitchedImage stitched(first);
    for (int overlap : {12, 10, 5, 4}) {
        const QImage next = frameAt(page, 100 - overlap, 100);
        const StitchedImage joined = stitch(stitched, first, next);
        ASSERT_EQ(joined.height(), 200 - overlap) << overlap;
        EXPECT_TRUE(joined.image().convertToFormat(QImage::Format_RGB32) == frameAt(page, 0, 200 - overlap)) << overlap;
    }
    EXPECT_EQ(failureOf(stitched, first, frameAt(page, 97, 100)), cannotAlign);
}

// Frames cut from a page of numbered lines, scrolled by `steps` rows one after another: the
// stitched image is the page down to the last frame, row for row.
void expectPageBack(const QImage& page, int frameHeight, const QList<int>& steps, const std::string& name)
{
    QImage previous = frameAt(page, 0, frameHeight);
    StitchedImage stitched(previous);
    int top = 0;
    for (int step : steps) {
        top += step;
        const QImage next = frameAt(page, top, frameHeight);
        try {
            stitched = stitch(stitched, previous, next);
        } catch (const KelvError& error) {
            ADD_FAILURE() << name << ": the frame at " << top << " was refused: " << error.what();
            return;
        }
        previous = next;
    }
    ASSERT_EQ(stitched.height(), top + frameHeight) << name;
    EXPECT_TRUE(stitched.image().convertToFormat(QImage::Format_RGB32) == frameAt(page, 0, top + frameHeight)) << name;
}

TEST(ScrollStitcher, NumberedLinesComeBackWholeAtEveryScroll)
{
    // 20-row lines in frames of 410 rows: a page down leaves one, two or three lines in view,
    // which is less than the eighth of the frame that used to be the smallest overlap tried.
    const int pitch = 20;
    const int h = 410;
    const QImage page = numberedPage(600, 200, pitch);
    struct Case {
        const char* name;
        QList<int> steps;
    };
    const Case cases[] = {
        {"a page less one line", {h - pitch, h - pitch, h - pitch}},
        {"a page less two lines", {h - 2 * pitch, h - 2 * pitch, h - 2 * pitch}},
        {"a page less three lines", {h - 3 * pitch, h - 3 * pitch}},
        {"half a page", {h / 2, h / 2, h / 2, h / 2}},
        {"steps of every size", {h - pitch - 7, 13, h / 3, h - 25, 101}},
        // Pages that differ in little more than their line numbers are still new pages.
        {"a line at a time", {pitch, pitch, pitch}},
        {"pages of two-digit numbers", {h - pitch, h - pitch, h - pitch, h - pitch, h - pitch, h - pitch}},
    };
    for (const Case& c : cases)
        expectPageBack(page, h, c.steps, c.name);
}

// A page of dense text: short numbered entries packed with no room between the lines, so a
// frame's edge always cuts through a line.
QImage densePage(int width, int lines, int pitch)
{
    QImage page(width, lines * pitch, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pitch - 2);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < lines; ++line)
        painter.drawText(QRect(width / 6, line * pitch, width, pitch), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Entry %1 fjq dense gl").arg(line + 1));
    return page;
}

// The frame of `page` from row `top`, as an editor that draws only whole lines of `pitch`
// shows it: the rows of the line its bottom edge cuts are left blank, and a status line of
// `footer` rows, alike in every frame, may cover the bottom.
QImage editorFrame(const QImage& page, int top, int height, int pitch, int footer = 0)
{
    QImage frame = frameAt(page, top, height);
    const int firstCut = ((top + height) / pitch) * pitch - top;
    if (firstCut < height)
        frame = paintRect(frame, QRect(0, firstCut, frame.width(), height - firstCut), [](int, int) { return 255; });
    if (footer > 0)
        frame = paintRect(frame, QRect(0, height - footer, frame.width(), footer),
                          [](int x, int y) { return (x / 7 + y) % 3 ? 90 : 230; });
    return frame;
}

// The entry numbers that tesseract reads in `image`, top to bottom, between spaces.
QString entriesRead(const QImage& image)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath("page.png");
    // Twice the size reads more surely.
    if (!image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(picture))
        return {};
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OMP_THREAD_LIMIT", "1");
    reader.setProcessEnvironment(env);
    reader.start("tesseract", {picture, "-", "--psm", "6"});
    if (!reader.waitForFinished(300000) || reader.exitCode() != 0)
        return {};
    QStringList read;
    static const QRegularExpression number(QStringLiteral("Entry (\\d+)"));
    for (auto it = number.globalMatch(QString::fromUtf8(reader.readAllStandardOutput())); it.hasNext();)
        read.append(it.next().captured(1));
    return read.join(u' ');
}

TEST(ScrollStitcher, JoinsInsideLinesOfADensePageLeaveEveryLineWhole)
{
    // 13-row lines with no blank row between them, frames 300 rows high: every join cuts a
    // line, at a different row of it each time.
    const int pitch = 13;
    const int h = 300;
    const QImage page = densePage(500, 120, pitch);
    const QList<int> steps = {h - 2 * pitch - 5, h - pitch - 9, h - 3 * pitch - 1, 200};
    expectPageBack(page, h, steps, "frames cut from the page");

    struct Case {
        const char* name;
        int footer;
    };
    // An editor's frames: the line at the bottom edge undrawn, with and without a status line.
    for (const Case& c : {Case{"undrawn last line", 0}, Case{"undrawn last line above a status line", 9}}) {
        QImage previous = editorFrame(page, 0, h, pitch, c.footer);
        StitchedImage stitched(previous);
        int top = 0;
        for (int step : steps) {
            top += step;
            const QImage next = editorFrame(page, top, h, pitch, c.footer);
            try {
                stitched = stitch(stitched, previous, next);
            } catch (const KelvError& error) {
                FAIL() << c.name << ": the frame at " << top << " was refused: " << error.what();
            }
            previous = next;
        }
        // The page down to the last frame, which keeps its own edge.
        ASSERT_EQ(stitched.height(), top + h) << c.name;
        const QImage result = stitched.image().convertToFormat(QImage::Format_RGB32);
        const int edge = ((top + h) / pitch) * pitch - top;
        const int shown = std::min(edge, h - c.footer);
        EXPECT_TRUE(result.copy(0, 0, page.width(), top + shown) == frameAt(page, 0, top + shown)) << c.name;
        EXPECT_TRUE(result.copy(0, top, page.width(), h) == previous) << c.name;
        if (c.footer == 0) {
            QStringList expected;
            for (int line = 1; line <= (top + edge) / pitch; ++line)
                expected.append(QString::number(line));
            EXPECT_EQ(entriesRead(result).toStdString(), expected.join(u' ').toStdString()) << c.name;
        }
    }
}

TEST(ScrollStitcher, AFrameThatOverlapsNothingIsRefusedAndThePageKept)
{
    const QImage page = numberedPage(600, 200, 20);
    const QImage first = frameAt(page, 0, 410);
    const StitchedImage stitched(first);
    for (int step : {410, 411, 600, 1000}) {
        EXPECT_EQ(failureOf(stitched, first, frameAt(page, step, 410)), noJoin) << step;
        EXPECT_EQ(stitched.height(), 410);
    }
}

TEST(ScrollStitcher, RepeatedContentIsRefusedRatherThanGuessed)
{
    const int h = 300;
    // A band of equal lines: the overlap could lie at any of them.
    const QImage equalLines = numberedPage(600, 60, 20, QStringLiteral("The same line again and again"));
    // A logo every 100 rows on a blank page: shifts of 100 rows look the same.
    QImage logos(600, 1000, QImage::Format_RGB32);
    logos.fill(Qt::white);
    const QImage logo = noise(200, 40, 5);
    {
        QPainter painter(&logos);
        for (int y = 30; y < logos.height(); y += 100)
            painter.drawImage(200, y, logo);
    }
    // A blank band taller than the frames between two pieces of text.
    QImage blankBand(600, 1000, QImage::Format_RGB32);
    blankBand.fill(Qt::white);
    {
        QPainter painter(&blankBand);
        painter.drawImage(0, 0, textPage(600, 300, 3));
        painter.drawImage(0, 700, textPage(600, 300, 4));
    }
    struct Case {
        const char* name;
        QImage page;
        int from, to;
    };
    const Case cases[] = {
        {"equal lines", equalLines, 0, 130},
        {"equal lines a page further", equalLines, 0, h - 25},
        {"a repeated logo", logos, 0, 120},
        {"a repeated logo a page further", logos, 100, 100 + h - 20},
        {"into a blank band", blankBand, 150, 400},
        {"across a blank band", blankBand, 150, 500},
        {"stripes", stripes(200, 600, 10), 0, 33},
    };
    for (const Case& c : cases) {
        const QImage first = frameAt(c.page, c.from, h);
        EXPECT_EQ(failureOf(StitchedImage(first), first, frameAt(c.page, c.to, h)), noJoin) << c.name;
    }

    // Once something that differs is in the overlap, the same pages join where they should.
    QImage marked = logos;
    {
        QPainter painter(&marked);
        painter.drawImage(100, 250, textPage(400, 30, 8));
    }
    expectPageBack(marked, h, {120}, "a repeated logo beside some text");
    expectPageBack(blankBand, h, {100, 100}, "text above the blank band");
}

// A text editor's window grabbed from the screen, 600 × 600 with no window manager: 130 lines
// "NNN of 130: the quick brown fox jumps over the lazy dog, line NNN", clicked in the text, then
// Page Down twice; and the first page again with the caret a letter further on. The pages differ
// in little more than their line numbers, and a border row stands above the text.
QImage editorWindow(const char* name)
{
    const QImage frame(QStringLiteral(KELVORAN_TEST_DATA "/capture/%1.png").arg(QString::fromLatin1(name)));
    EXPECT_FALSE(frame.isNull()) << name;
    return frame;
}

// The top rows of the lines of text in `image`: bands of rows with ink in the right half, clear
// of the caret, at least a few rows high (a border row is not a line).
QList<int> textLineTops(const QImage& image)
{
    QList<int> tops;
    int run = 0;
    for (int y = 0; y <= image.height(); ++y) {
        bool inked = false;
        for (int x = image.width() / 2; y < image.height() && x < (9 * image.width()) / 10 && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 128;
        if (inked) {
            ++run;
        } else {
            if (run >= 5)
                tops.append(y - run);
            run = 0;
        }
    }
    return tops;
}

TEST(ScrollStitcher, AnEditorsPagesJoinWithItsBorderInTheAreaOrSayWhyNot)
{
    const QImage page1 = editorWindow("editor-page-1");
    const QImage caretMoved = editorWindow("editor-page-1-caret-moved");
    const QImage page2 = editorWindow("editor-page-2");
    const QImage page3 = editorWindow("editor-page-3");
    const QRect belowBorder(16, 124, 584, 474);
    const QRect withBorder(16, 120, 584, 478); // the border is the area's fourth row
    struct Case {
        const char* name;
        QRect area;
        const QImage &previous, &next;
        int overlap;         // rows, when the frames join
        std::string message; // otherwise
    };
    const Case cases[] = {
        {"below the border", belowBorder, page1, page2, 34, {}},
        {"with the border", withBorder, page1, page2, 38, {}},
        {"the next page with the border", withBorder, page2, page3, 38, {}},
        {"two pages on", withBorder, page1, page3, 0, noJoin},
        {"two pages on, below the border", belowBorder, page1, page3, 0, noJoin},
        {"not scrolled, the caret moved", withBorder, page1, caretMoved, 0, sameFrame},
    };
    for (const Case& c : cases) {
        const QImage previous = c.previous.copy(c.area);
        const QImage next = c.next.copy(c.area);
        if (c.overlap == 0) {
            EXPECT_EQ(failureOf(StitchedImage(previous), previous, next), c.message) << c.name;
            continue;
        }
        const std::optional<Join> join = findJoin(rowPrints(previous), rowPrints(next));
        EXPECT_EQ(join.value_or(Join{}).rows, c.overlap) << c.name;
        try {
            const QImage page = stitch(StitchedImage(previous), previous, next).image();
            const int added = c.area.height() - c.overlap;
            EXPECT_EQ(page.height(), c.area.height() + added) << c.name;
            // Both in one format with alpha: one drawn from indexed colours, the other not.
            EXPECT_TRUE(page.copy(0, c.area.height(), page.width(), added).convertToFormat(QImage::Format_ARGB32)
                        == next.copy(0, c.overlap, next.width(), added).convertToFormat(QImage::Format_ARGB32))
                << c.name;
        } catch (const KelvError& error) {
            ADD_FAILURE() << c.name << " was refused: " << error.what();
        }
    }

    // Three pages with the border make the 61 lines they show, each once and whole: lines of
    // text one pitch apart from the first to the last.
    QImage previous = page1.copy(withBorder);
    StitchedImage stitched(previous);
    for (const QImage* page : {&page2, &page3}) {
        const QImage next = page->copy(withBorder);
        ASSERT_NO_THROW(stitched = stitch(stitched, previous, next));
        previous = next;
    }
    const QList<int> tops = textLineTops(stitched.image());
    ASSERT_EQ(tops.size(), 61);
    for (int i = 1; i < tops.size(); ++i)
        EXPECT_EQ(tops[i] - tops[i - 1], tops[1] - tops[0]) << "line " << i + 1;
}

TEST(ScrollStitcher, HeightLimitAcceptsExactlyFortyThousandRows)
{
    const QImage page = textPage(100, 600, 3);
    const QImage first = frameAt(page, 0, 200);
    QImage tall(100, 39900, QImage::Format_RGB32);
    tall.fill(Qt::white);
    const StitchedImage current(tall);

    EXPECT_EQ(stitch(current, first, frameAt(page, 100, 200)).height(), 40000);
    EXPECT_EQ(failureOf(current, first, frameAt(page, 101, 200)), heightLimit);
}

TEST(ScrollStitcher, StickyHeaderStillAlignsWhileItCoversLittle)
{
    const QImage page = textPage(400, 900, 5);
    auto withHeader = [](const QImage& frame, int rows) {
        return paintRect(frame, QRect(0, 0, frame.width(), rows),
                         [](int x, int y) { return (x / 16 + y) % 2 ? 60 : 200; });
    };
    const QImage first = withHeader(frameAt(page, 0, 300), 12);
    const QImage next = withHeader(frameAt(page, 90, 300), 12);
    const StitchedImage stitched = stitch(StitchedImage(first), first, next);
    ASSERT_EQ(stitched.height(), 390);
    EXPECT_TRUE(stitched.image().copy(0, 300, 400, 90).convertToFormat(QImage::Format_RGB32) == frameAt(page, 300, 90));

    // A header over half the frame hides too much of what the frames share.
    const QImage tallFirst = withHeader(frameAt(page, 0, 300), 150);
    const QImage tallNext = withHeader(frameAt(page, 90, 300), 150);
    EXPECT_EQ(failureOf(StitchedImage(tallFirst), tallFirst, tallNext), cannotAlign);
}

TEST(ScrollStitcher, RefusesFramesItCannotStitch)
{
    const QImage page = textPage(300, 600, 9);
    const QImage frame = frameAt(page, 0, 200);
    auto animated = [&](int top, quint32 seed) {
        QRandomGenerator random(seed);
        return paintRect(frameAt(page, top, 200), QRect(60, 0, 180, 200), [&](int, int) { return random.bounded(256); });
    };
    // Only the outer tenth of each side changed: that part is never compared.
    const QImage edgesChanged = paintRect(paintRect(frame, QRect(0, 0, 30, 200), [](int, int) { return 0; }),
                                          QRect(270, 0, 30, 200), [](int, int) { return 0; });

    struct Case {
        const char* name;
        QImage previous, next;
        std::string message;
    };
    const Case cases[] = {
        {"different width", frame, frameAt(page, 50, 200).copy(0, 0, 299, 200), changedSize},
        {"different height", frame, frameAt(page, 50, 199), changedSize},
        {"identical frames", frame, frame, sameFrame},
        {"identical frames of one colour", stripes(300, 200, 1000), stripes(300, 200, 1000), sameFrame},
        {"only the outer tenth differs", frame, edgesChanged, sameFrame},
        {"no rows", QImage(300, 0, QImage::Format_RGB32), QImage(300, 0, QImage::Format_RGB32), sameFrame},
        {"no columns", QImage(0, 200, QImage::Format_RGB32), QImage(0, 200, QImage::Format_RGB32), sameFrame},
        {"eight differing rows", frameAt(page, 0, 8), frameAt(page, 4, 8), cannotAlign},
        {"no overlap", noise(300, 200, 1), noise(300, 200, 2), cannotAlign},
        {"scrolled past the frame", frame, frameAt(page, 250, 200), cannotAlign},
        {"animated content", animated(0, 1), animated(60, 2), cannotAlign},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(StitchedImage(c.previous), c.previous, c.next), c.message) << c.name;
}

TEST(ScrollStitcher, ScoreIsTheMeanGreyDifferenceOfTheOverlap)
{
    QImage light(200, 100, QImage::Format_RGB32);
    light.fill(qRgb(110, 110, 110));
    QImage dark(200, 100, QImage::Format_RGB32);
    dark.fill(qRgb(100, 100, 100));
    const GreyFrame a = greyFrame(light);
    const GreyFrame b = greyFrame(dark);
    EXPECT_DOUBLE_EQ(score(a, b, 100), 10.0);
    EXPECT_DOUBLE_EQ(score(a, b, 37), 10.0);
    EXPECT_DOUBLE_EQ(score(a, b, 0), 0.0);
    EXPECT_DOUBLE_EQ(score(a, b, -5), 0.0);

    // The bottom rows of the previous frame meet the top rows of the next one.
    const QImage half = paintRect(light, QRect(0, 0, 200, 50), [](int, int) { return 100; });
    EXPECT_DOUBLE_EQ(score(greyFrame(light), greyFrame(half), 50), 10.0);
    EXPECT_DOUBLE_EQ(score(greyFrame(half), greyFrame(light), 50), 0.0);

    // A transparent frame is compared as black.
    QImage clear(200, 100, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_DOUBLE_EQ(score(greyFrame(clear), greyFrame(dark), 100), 100.0);
}

TEST(ScrollStitcher, FramesOfHighDensityScreensAddPixelRows)
{
    const QImage page = textPage(300, 600, 4);
    QImage first = frameAt(page, 0, 200);
    QImage next = frameAt(page, 120, 200);
    first.setDevicePixelRatio(2.0);
    next.setDevicePixelRatio(2.0);
    const StitchedImage stitched = stitch(StitchedImage(first), first, next);
    const QImage result = stitched.image();
    EXPECT_EQ(result.size(), QSize(300, 320));
    EXPECT_EQ(result.devicePixelRatio(), 1.0);
    EXPECT_TRUE(result.convertToFormat(QImage::Format_RGB32) == frameAt(page, 0, 320));
}

} // namespace
