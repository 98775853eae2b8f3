// PDFs are read back with poppler's command-line tools: pdfinfo for pages, pdftotext for
// where words sit, pdftoppm for the drawn pixels at one pixel per point.
#include "fake_guide_file_asker.h"
#include "guide_fixtures.h"
#include "guides/guide_pdf.h"
#include "guides/step_guide_recorder.h"
#include "support/golden_image.h"
#include "support/large_pictures.h"
#include "support/thrown_message.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

namespace {

const QLocale us(QLocale::English, QLocale::UnitedStates);

struct Word {
    QString text;
    QRectF box; // top-left origin, points
};

class PdfExport : public testing::Test {
protected:
    QTemporaryDir dir;
    FakeGuideFileAsker asker;
    StepGuideRecorder recorder{&asker};

    void SetUp() override
    {
        GoldenImage::pinFonts();
        ASSERT_TRUE(dir.isValid());
    }

    QString write(const StepGuide& guide, const QString& name = QStringLiteral("guide.pdf"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(renderGuidePDF(guide, us));
        return path;
    }

    static QByteArray run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(-1)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    int pages(const QString& pdf)
    {
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts")).match(info);
        EXPECT_TRUE(size.hasMatch()) << info.toStdString();
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // The words of one page with their boxes.
    QList<Word> words(const QString& pdf, int page)
    {
        const QString out = dir.filePath(QStringLiteral("words.html"));
        run(QStringLiteral("pdftotext"), {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, out});
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        static const QRegularExpression word(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        QList<Word> found;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            found.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        return found;
    }

    static std::optional<Word> find(const QList<Word>& words, const QString& text, int occurrence = 0)
    {
        for (const Word& w : words)
            if (w.text == text && occurrence-- == 0)
                return w;
        return std::nullopt;
    }

    QImage picture(const QString& pdf, int page)
    {
        const QString prefix = dir.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"),
            {"-r", "72", "-png", "-singlefile", "-f", QString::number(page), "-l", QString::number(page), pdf, prefix});
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }
};

Timestamp january5()
{
    return Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
}

TEST_F(PdfExport, PagesFollowTheSteps)
{
    EXPECT_EQ(pages(write(StepGuide(), "none.pdf")), 1);
    EXPECT_EQ(pages(write(GuideFixtures::guideWithSteps(1), "one.pdf")), 1);
    EXPECT_EQ(pages(write(GuideFixtures::guideWithSteps(2), "two.pdf")), 1);
    EXPECT_EQ(pages(write(GuideFixtures::guideWithSteps(3), "three.pdf")), 2);
    EXPECT_EQ(pages(write(GuideFixtures::guideWithSteps(7), "seven.pdf")), 4);
}

TEST_F(PdfExport, WhereTheTextSits)
{
    StepGuide guide = GuideFixtures::guideWithSteps(3);
    guide.title = QStringLiteral("Printing");
    guide.author = QStringLiteral("Ana");
    guide.createdAt = january5();
    const QString pdf = write(guide);
    ASSERT_EQ(pages(pdf), 2);

    // Two metadata lines: the footer rule at 12 x 2 + 16 = 40, below its 44-point minimum.
    const double footer = 64;
    const QList<Word> first = words(pdf, 1);
    const auto title = find(first, "Printing");
    ASSERT_TRUE(title);
    EXPECT_NEAR(title->box.left(), 36, 1.5);
    EXPECT_NEAR(title->box.top(), 792 - 752, 3);
    const auto authored = find(first, "Authored");
    ASSERT_TRUE(authored);
    EXPECT_NEAR(authored->box.left(), 36, 1.5);
    EXPECT_GT(authored->box.top(), title->box.bottom());
    EXPECT_LT(authored->box.top(), title->box.bottom() + 20);
    const auto created = find(first, "Created");
    ASSERT_TRUE(created);
    EXPECT_GT(created->box.top(), authored->box.bottom());
    EXPECT_TRUE(find(first, "Jan"));
    // The footer repeats the lines: their 12-point boxes end at F - 16 and F - 28.
    const auto footerAuthor = find(first, "Authored", 1);
    ASSERT_TRUE(footerAuthor);
    EXPECT_NEAR(footerAuthor->box.top(), 792 - (footer - 16 + 12), 3);
    const auto footerCreated = find(first, "Created", 1);
    ASSERT_TRUE(footerCreated);
    EXPECT_NEAR(footerCreated->box.top(), 792 - (footer - 28 + 12), 3);
    const auto step1 = find(first, "1:");
    const auto step2 = find(first, "2:");
    ASSERT_TRUE(step1 && step2);
    EXPECT_GT(step1->box.top(), created->box.bottom() + 12);
    EXPECT_GT(step2->box.top(), step1->box.bottom() + 60);
    EXPECT_FALSE(find(first, "3:"));

    const QList<Word> second = words(pdf, 2);
    const auto smallTitle = find(second, "Printing");
    ASSERT_TRUE(smallTitle);
    EXPECT_NEAR(smallTitle->box.top(), 792 - 752, 3);
    EXPECT_LT(smallTitle->box.height(), title->box.height());
    EXPECT_TRUE(find(second, "3:"));
    const auto page = find(second, "Page");
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->box.left(), 502, 1.5);
    EXPECT_NEAR(page->box.bottom(), 792 - (footer - 16), 3);
    QStringList footerText;
    for (const Word& w : second)
        if (w.box.top() > page->box.top() - 1 && w.box.left() >= 500)
            footerText << w.text;
    EXPECT_EQ(footerText.join(' '), "Page 2 of 2");
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 245;
}

// The darkest level across a row of the page, between two x positions.
int darkest(const QImage& image, int y, int from, int to)
{
    int level = 255;
    for (int x = from; x < to; ++x)
        level = std::min(level, qGray(image.pixel(x, y)));
    return level;
}

TEST_F(PdfExport, TheFooterRuleFollowsTheMetadata)
{
    StepGuide bare;
    bare.showDate = false;
    bare.createdAt = january5();
    StepGuide full;
    full.brandName = QStringLiteral("Brand");
    full.author = QStringLiteral("Ana");
    full.createdAt = january5();
    for (const auto& [guide, rule] : {std::pair{bare, 64}, std::pair{full, 72}}) {
        const QImage page = picture(write(guide), 1);
        ASSERT_EQ(page.size(), QSize(612, 792));
        const int y = 792 - rule;
        EXPECT_LT(std::min(darkest(page, y - 1, 40, 400), darkest(page, y, 40, 400)), 250) << rule;
        EXPECT_EQ(darkest(page, y - 4, 40, 400), 255) << rule;
        EXPECT_EQ(darkest(page, y + 3, 40, 400), 255) << rule;
        // Only the page number below the rule of the guide without metadata.
        if (rule == 64) {
            EXPECT_EQ(darkest(page, 792 - 52, 36, 480), 255);
        }
    }
}

TEST_F(PdfExport, LogosFitTheirBox)
{
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    StepGuide guide;
    guide.title = QStringLiteral("Logo");
    guide.logoPNG = GuideFixtures::png(wide);
    QImage page = picture(write(guide), 1);
    // 90 x 30 at (486, 722) from the bottom: x 486...576, y 40...70 from the top.
    for (const QPoint inside : {QPoint(531, 55), QPoint(488, 42), QPoint(574, 68)})
        EXPECT_TRUE(isRed(page.pixel(inside))) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(483, 55), QPoint(531, 73), QPoint(578, 55)})
        EXPECT_TRUE(isWhite(page.pixel(outside))) << outside.x() << "," << outside.y();

    QImage tiny(20, 20, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    guide.logoPNG = GuideFixtures::png(tiny);
    page = picture(write(guide), 1);
    // Enlarged to 42 x 42: x 534...576, y 40...82.
    for (const QPoint inside : {QPoint(536, 42), QPoint(574, 80)})
        EXPECT_TRUE(isRed(page.pixel(inside))) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(531, 60), QPoint(555, 85)})
        EXPECT_TRUE(isWhite(page.pixel(outside))) << outside.x() << "," << outside.y();
}

TEST_F(PdfExport, ScreenshotsAreStoredLosslessly)
{
    StepGuide guide = GuideFixtures::guideWithSteps(3);
    guide.logoPNG = GuideFixtures::pngOf(30, 20);
    const QString list = QString::fromUtf8(run(QStringLiteral("pdfimages"), {"-list", write(guide)}));
    // Header, rule, then one row per image: three steps and the logo.
    const QStringList rows = list.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 4) << list.toStdString();
    for (const QString& row : rows) {
        const QStringList columns = row.simplified().split(' ');
        ASSERT_GT(columns.size(), 8);
        EXPECT_EQ(columns[8], "image") << row.toStdString(); // Flate, not "jpeg"
    }
}

// The colour of row `y` of a picture `height` rows tall: red climbs from top to bottom and
// green counts the rows, so no two rows match; blue stays, so the page showing through a
// seam shows.
QRgb rowColour(int y, int height)
{
    return qRgb(int(qint64(y) * 255 / std::max(height - 1, 1)), y % 256, 200);
}

// A PNG of `size` whose every row is one colour, its own, written row by row so the picture
// itself is never held.
QByteArray rowCodedPng(QSize size)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits a sample
    header[9] = 2; // RGB; compression, filter and interlace stay 0
    LargePictures::detail::appendChunk(png, "IHDR", header);
    const QByteArray data = LargePictures::detail::deflatedRows(size.height(), 1 + qsizetype(size.width()) * 3,
                                                                Z_DEFAULT_COMPRESSION, [&](int y, QByteArray& row) {
                                                                    // Each row: its first pixel, then differences of zero ("Sub").
                                                                    const QRgb colour = rowColour(y, size.height());
                                                                    row.fill(0);
                                                                    row[0] = 1;
                                                                    row[1] = char(qRed(colour));
                                                                    row[2] = char(qGreen(colour));
                                                                    row[3] = char(qBlue(colour));
                                                                });
    LargePictures::detail::appendChunk(png, "IDAT", data);
    LargePictures::detail::appendChunk(png, "IEND", {});
    return png;
}

// A picture larger than any screen goes into the PDF in parts, one after another: every row is
// stored once, in its place, where one part ends the next goes on; on the page it shows whole,
// with no seam where the parts meet.
TEST_F(PdfExport, ALargePictureShowsWholeWithoutSeams)
{
    const QSize size(7000, 7000);
    StepGuide guide;
    guide.steps.append(GuideStep(QStringLiteral("Look."), rowCodedPng(size), QPointF(0.95, 0.95)));
    const QString pdf = write(guide);

    // The stored parts, in the order they are drawn, each a run of the picture's rows. Where two
    // parts meet, the later may repeat the earlier's last row (it is drawn over it); no row
    // is left out, and none is stored twice anywhere else.
    QHash<QRgb, int> rowOf;
    for (int y = 0; y < size.height(); ++y)
        rowOf.insert(rowColour(y, size.height()), y);
    ASSERT_EQ(rowOf.size(), size.height()) << "two rows share a colour";
    const QString list = QString::fromUtf8(run(QStringLiteral("pdfimages"), {"-list", pdf}));
    const QStringList listed = list.split('\n', Qt::SkipEmptyParts).mid(2);
    for (const QString& row : listed) {
        const QStringList columns = row.simplified().split(' ');
        ASSERT_GT(columns.size(), 8);
        EXPECT_EQ(columns[8], "image") << row.toStdString(); // Flate, not "jpeg"
    }
    ASSERT_GT(listed.size(), 1) << "the picture is stored whole";
    run(QStringLiteral("pdfimages"), {"-png", pdf, dir.filePath(QStringLiteral("part"))});
    int next = 0; // the first row no part has stored yet
    for (int i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "part " << i);
        const QImage part = QImage(dir.filePath(QStringLiteral("part-%1.png").arg(i, 3, 10, QLatin1Char('0'))))
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(part.isNull());
        ASSERT_EQ(part.width(), size.width());
        for (int y = 0; y < part.height(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(part.constScanLine(y));
            const QRgb first = pixels[0] | 0xFF000000u;
            const int row = rowOf.value(first, -1);
            ASSERT_NE(row, -1) << "row " << y << " is no row of the picture";
            // The pointer is drawn at the bottom right: the left half is the picture alone.
            ASSERT_TRUE(
                std::all_of(pixels, pixels + part.width() / 2, [first](QRgb p) { return (p | 0xFF000000u) == first; }))
                << "row " << y << " is not one colour";
            const int expected = y == 0 && i > 0 && row == next - 1 ? next - 1 : next;
            ASSERT_EQ(row, expected) << "stored row " << y;
            next = row + 1;
        }
    }
    EXPECT_EQ(next, size.height()) << "rows at the picture's bottom are missing";

    // Down three columns of the drawn page, the picture runs from its top to its bottom with
    // no seam (blue stays), and each row shows the picture's rows at that height (red climbs).
    const QImage page = picture(pdf, 1);
    ASSERT_FALSE(page.isNull());
    const auto ofPicture = [&](int x, int y) { return std::abs(qBlue(page.pixel(x, y)) - 200) <= 3; };
    for (const int x : {100, 300, 500}) {
        SCOPED_TRACE(x);
        // The longest run of the picture's blue down the column (grey text may share it).
        int top = 0, bottom = -1;
        for (int y = 0; y < page.height();) {
            int end = y;
            while (end < page.height() && ofPicture(x, end))
                ++end;
            if (end - y > bottom - top + 1) {
                top = y;
                bottom = end - 1;
            }
            y = end + 1;
        }
        ASSERT_GE(bottom, top) << "the picture is not drawn";
        // The picture is 540 points square; a seam would end the run of its colour early.
        ASSERT_GE(bottom - top, 530) << "the picture's colour stops at row " << bottom + 1;
        // Inside its frame's edge, each row of the page is the picture at that height.
        const double rowsPerPoint = double(size.height()) / (bottom - top + 1);
        int y = top + 2;
        const auto atItsHeight = [&](int at) {
            const int shown = int(((at - top) + 0.5) * rowsPerPoint);
            return std::abs(qRed(page.pixel(x, at)) - qRed(rowColour(shown, size.height()))) <= 3;
        };
        while (y <= bottom - 2 && atItsHeight(y))
            ++y;
        EXPECT_GT(y, bottom - 2) << "page row " << y << " shows red " << qRed(page.pixel(x, y))
                                 << ", not the picture's row " << int(((y - top) + 0.5) * rowsPerPoint);
    }
}

QString repeated(int count, const QString& word)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word;
    return list.join(' ');
}

TEST_F(PdfExport, LongTextMovesStepsInsteadOfRunningOverTheFooter)
{
    StepGuide guide = GuideFixtures::guideWithSteps(4);
    guide.title = QStringLiteral("Long");
    // After a long introduction, two 500-character instructions would leave the first
    // page's images less than 60 points: the second step moves on, and four steps take
    // three pages.
    guide.steps[0].instruction = repeated(100, QStringLiteral("word"));
    guide.steps[1].instruction = repeated(100, QStringLiteral("more"));
    guide.introduction = repeated(380, QStringLiteral("intro"));
    const QString pdf = write(guide);
    EXPECT_EQ(pages(pdf), 3);
    EXPECT_TRUE(find(words(pdf, 1), "1:"));
    EXPECT_FALSE(find(words(pdf, 1), "2:"));
    EXPECT_TRUE(find(words(pdf, 2), "2:"));
    EXPECT_TRUE(find(words(pdf, 2), "3:"));
    EXPECT_TRUE(find(words(pdf, 3), "4:"));
    for (int page = 1; page <= 3; ++page) {
        for (const Word& w : words(pdf, page)) {
            if (w.text != "Page" && w.text != "of" && !w.text.front().isDigit()) {
                EXPECT_LT(w.box.bottom(), 792 - 64) << page << ": " << w.text.toStdString();
            }
        }
        EXPECT_TRUE(find(words(pdf, page), "Page"));
    }

    // An introduction taller than the first page continues on the second.
    StepGuide talk;
    talk.title = QStringLiteral("Talk");
    talk.introduction = repeated(1500, QStringLiteral("lorem"));
    talk.steps = GuideFixtures::guideWithSteps(1).steps;
    const QString talkPdf = write(talk, "talk.pdf");
    EXPECT_GE(pages(talkPdf), 2);
    const int last = pages(talkPdf);
    int lorems = 0;
    for (int page = 1; page <= last; ++page)
        for (const Word& w : words(talkPdf, page)) {
            if (w.text == "lorem") {
                ++lorems;
                EXPECT_LT(w.box.bottom(), 792 - 64) << page;
            }
        }
    EXPECT_EQ(lorems, 1500);
    EXPECT_TRUE(find(words(talkPdf, 2), "lorem"));

    // A single step taller than a page continues its text on the next.
    StepGuide huge = GuideFixtures::guideWithSteps(1);
    huge.steps[0].instruction = repeated(1400, QStringLiteral("tall"));
    const QString hugePdf = write(huge, "huge.pdf");
    ASSERT_GE(pages(hugePdf), 2);
    int talls = 0;
    for (int page = 1; page <= pages(hugePdf); ++page)
        for (const Word& w : words(hugePdf, page))
            if (w.text == "tall") {
                ++talls;
                EXPECT_LT(w.box.bottom(), 792 - 64) << page;
            }
    EXPECT_EQ(talls, 1400);
}

TEST_F(PdfExport, TheCommand)
{
    asker.file = dir.filePath(QStringLiteral("chosen.pdf"));
    StepGuide guide;
    guide.title = QStringLiteral("A/B test");
    recorder.setGuide(guide);
    recorder.exportPDF();
    EXPECT_EQ(asker.asked, QStringList{"A B test.pdf|pdf"});
    EXPECT_EQ(recorder.status(), "PDF exported: 0 steps.");
    EXPECT_EQ(pages(*asker.file), 1);

    recorder.setGuide(GuideFixtures::guideWithSteps(1));
    recorder.exportPDF();
    EXPECT_EQ(recorder.status(), "PDF exported: 1 steps.");

    // A corrupt step 3: nothing written, the earlier file stays.
    QFile before(*asker.file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray earlier = before.readAll();
    before.close();
    StepGuide broken = GuideFixtures::guideWithSteps(4);
    broken.steps[2].imagePNG = QByteArray("corrupt");
    recorder.setGuide(broken);
    recorder.exportPDF();
    EXPECT_EQ(recorder.problem(), "PDF export failed. Step 3 has an unreadable image. No PDF was saved.");
    EXPECT_EQ(recorder.status(), "PDF exported: 1 steps.");
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), earlier);
    asker.file = dir.filePath(QStringLiteral("other.pdf"));
    recorder.exportPDF();
    EXPECT_FALSE(QFileInfo::exists(*asker.file));
    EXPECT_EQ(thrownMessage([&] { renderGuidePDF(broken, us); }), "Step 3 has an unreadable image. No PDF was saved.");

    // Cancelled: nothing at all.
    asker.file.reset();
    recorder.setProblem(QString());
    recorder.setStatus(QString());
    recorder.exportPDF();
    EXPECT_TRUE(recorder.problem().isEmpty());
    EXPECT_TRUE(recorder.status().isEmpty());
}

} // namespace
