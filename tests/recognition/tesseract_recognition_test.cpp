// Reading pictures with the real Tesseract engines: what comes back, where the boxes lie, and
// that the main thread stays free while they work.
#include "platform/tesseract/tesseract_engine.h"
#include "platform/tesseract/tesseract_recognizer.h"
#include "model/kelv_error.h"
#include "recognition/redaction_detection.h"
#include "recognition/rendered_text.h"
#include "recognition/text_recognition.h"
#include "support/run_task.h"

#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int boxSlack = 4; // pixels

class TesseractReading : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family(), QStringLiteral("DejaVu Sans"));
        reader = new TesseractRecognizer();
    }
    static void TearDownTestSuite()
    {
        delete reader;
        reader = nullptr;
    }

    static QList<RecognizedLine> read(const QImage& image) { return runTask(readLines(image), 60000); }
    static Task<QList<RecognizedLine>> readLines(QImage image)
    {
        co_return co_await readTextLines(*reader, std::move(image));
    }

    // Every drawn line comes back once, with its text and a box around its ink.
    static void expectLines(const RenderedText& page, const QList<RecognizedLine>& lines, int slack = boxSlack)
    {
        ASSERT_EQ(lines.size(), page.lines.size()) << TextRecognition::plainText(lines).toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, page.lines[i].text);
            EXPECT_TRUE(nearlySame(lines[i].box, page.lines[i].ink, slack))
                << i << ": read " << lines[i].box.x() << "," << lines[i].box.y() << " " << lines[i].box.width() << "x"
                << lines[i].box.height() << ", drawn " << page.lines[i].ink.x() << "," << page.lines[i].ink.y() << " "
                << page.lines[i].ink.width() << "x" << page.lines[i].ink.height();
            EXPECT_GT(lines[i].confidence, 0.5f);
            EXPECT_LE(lines[i].confidence, 1.0f);
        }
    }

    static TesseractRecognizer* reader;
};

TesseractRecognizer* TesseractReading::reader = nullptr;

RenderedText settingsPage(QColor background, QColor ink)
{
    RenderedText page({900, 320}, background);
    page.write({40, 60}, QStringLiteral("Recording settings"), 22, ink, true);
    page.write({40, 130}, QStringLiteral("Show the pointer in screenshots"), 15, ink);
    page.write({40, 180}, QStringLiteral("Countdown before recording starts"), 15, ink);
    page.write({40, 230}, QStringLiteral("Save new captures to the library"), 13, ink);
    return page;
}

TEST_F(TesseractReading, darkTextOnLight)
{
    const RenderedText page = settingsPage(QColor(0xF6F7F9), QColor(0x20242D));
    expectLines(page, read(page.image));
}

TEST_F(TesseractReading, lightTextOnDark)
{
    const RenderedText page = settingsPage(QColor(0x20242D), QColor(0xE8EAEE));
    expectLines(page, read(page.image));
}

TEST_F(TesseractReading, textOnABusyBackground)
{
    RenderedText page({900, 320}, Qt::white);
    {
        QPainter painter(&page.image);
        QLinearGradient gradient(0, 0, 900, 320);
        gradient.setColorAt(0, QColor(0xDCE6FF));
        gradient.setColorAt(1, QColor(0xFFE3D6));
        painter.fillRect(page.image.rect(), gradient);
        QRandomGenerator random(3);
        for (int i = 0; i < 400; ++i) {
            painter.setPen(QColor::fromHsv(random.bounded(360), 60, 230));
            painter.drawLine(random.bounded(900), random.bounded(320), random.bounded(900), random.bounded(320));
        }
    }
    page.write({40, 90}, QStringLiteral("Weekly project review"), 24, QColor(0x1D1F24), true);
    page.write({40, 170}, QStringLiteral("Three drafts are waiting for approval"), 17, QColor(0x1D1F24));
    expectLines(page, read(page.image));
}

// Pale cards over a white page, the layout of many settings and landing pages.
TEST_F(TesseractReading, textOnPaleCards)
{
    RenderedText page({1600, 700}, Qt::white);
    const QColor cards[] = {QColor(0xFFE3D6), QColor(0xDDF3E4), QColor(0xDCE6FF)};
    const QStringList titles{QStringLiteral("Storage"), QStringLiteral("Privacy"), QStringLiteral("Updates")};
    const QStringList details{QStringLiteral("Clean up old captures"), QStringLiteral("Hide private text"),
                              QStringLiteral("Check every week")};
    {
        QPainter painter(&page.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(cards[i]);
            painter.drawRoundedRect(QRectF(100 + i * 480, 150, 440, 400), 14, 14);
        }
    }
    for (int i = 0; i < 3; ++i)
        page.write({130 + i * 480, 280}, titles[i], 18);
    for (int i = 0; i < 3; ++i)
        page.write({130 + i * 480, 450}, details[i], 16);
    const QString text = runTask(TextRecognition::recognizeText(*reader, page.image), 60000);
    for (const RenderedText::Line& line : page.lines)
        EXPECT_TRUE(text.contains(line.text)) << line.text.toStdString() << " in " << text.toStdString();
}

// The same page drawn at twice the density reads the same, with boxes twice as large.
// The look at the layout before reading, which decides whether a band is read larger: the
// heights tell small text from large, and a read that starts from that layout gives what a
// read of its own gives. A picture without text has no lines either way.
TEST(TesseractEngineLayout, lineHeightsTellSmallTextFromLargeAndTheReadAfterIsTheSame)
{
    struct Case {
        int pixelSize;
        int lowest;
        int highest;
    };
    TesseractEngine engine;
    for (const Case& c : {Case{12, 8, 16}, Case{30, 22, 40}}) {
        SCOPED_TRACE(c.pixelSize);
        RenderedText page({1100, 240}, Qt::white);
        page.write({30, 70}, QStringLiteral("Save new captures to the library"), c.pixelSize);
        page.write({30, 170}, QStringLiteral("Countdown before recording starts"), c.pixelSize);
        const QImage grey = page.image.convertToFormat(QImage::Format_Grayscale8);
        const QList<int> heights = engine.lineHeights(grey);
        ASSERT_EQ(heights.size(), 2);
        for (const int height : heights) {
            EXPECT_GE(height, c.lowest);
            EXPECT_LE(height, c.highest);
        }
        const QList<RecognizedLine> afterLayout = engine.read(grey);
        const QList<RecognizedLine> alone = engine.read(grey);
        ASSERT_EQ(afterLayout.size(), 2);
        EXPECT_EQ(afterLayout, alone);
        EXPECT_EQ(afterLayout[0].text, page.lines[0].text);
    }
    const QImage blank = canvas(400, 200).convertToFormat(QImage::Format_Grayscale8);
    EXPECT_TRUE(engine.lineHeights(blank).isEmpty());
    EXPECT_TRUE(engine.read(blank).isEmpty());
}

TEST_F(TesseractReading, doubleDensityPictureGivesBoxesInItsOwnPixels)
{
    const RenderedText page = settingsPage(Qt::white, QColor(0x20242D));
    // Each line where it was, at twice the size.
    RenderedText placed({1800, 640}, Qt::white);
    const int baselines[] = {60, 130, 180, 230};
    const int sizes[] = {22, 15, 15, 13};
    for (int i = 0; i < 4; ++i)
        placed.write({80, baselines[i] * 2}, page.lines[i].text, sizes[i] * 2, QColor(0x20242D), i == 0);
    const QList<RecognizedLine> lines = read(placed.image);
    expectLines(placed, lines, 2 * boxSlack);
    const QList<RecognizedLine> single = read(page.image);
    ASSERT_EQ(single.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i].box.height(), 2 * single[i].box.height(), 2 * boxSlack) << i;
}

// A stitched page 40,000 rows tall: every line comes back exactly once, where it was drawn,
// also the lines that straddle the places where the page is cut for the engines; and the
// main thread goes on serving its events meanwhile.
TEST_F(TesseractReading, tallPageReadsEveryLineOnceWhileTheMainThreadRuns)
{
    const QStringList words =
        QStringLiteral("Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliet Kilo Lima Mike "
                       "November Oscar Papa Quebec Romeo Sierra Tango Uniform Victor Whiskey Xray")
            .split(u' ');
    RenderedText page({800, 40000}, Qt::white);
    for (int i = 0; i < words.size(); ++i) {
        // Spread the lines over every offset against the 264-row step of the bands.
        const int baseline = 300 + i * 1650 + (i * 37) % 264;
        page.write({40, baseline}, QStringLiteral("Step %1 %2 section").arg(i + 1).arg(words[i]), 18);
    }

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    const Task<QString> text = TextRecognition::recognizeText(*reader, page.image);
    EXPECT_FALSE(text.isDone());
    const QString result = runTask(text, 120000);
    EXPECT_GT(ticks, 5);

    QStringList expected;
    for (const RenderedText::Line& line : page.lines)
        expected.append(line.text);
    EXPECT_EQ(result, expected.join(u'\n'));
    expectLines(page, read(page.image));
}

// A window with a dark title bar, a sidebar, a separator and a scroll bar, its lines at every
// offset against the places where it is cut for the engines: each line comes back exactly once.
TEST_F(TesseractReading, windowLinesComeBackOnceWhereverTheBandsMeet)
{
    RenderedText page({1280, 800}, QColor(0xF8F9FB));
    {
        QPainter painter(&page.image);
        painter.fillRect(0, 0, 1280, 36, QColor(0x2B2D31));
        painter.fillRect(0, 36, 240, 764, QColor(0xE6E8EC));
        painter.fillRect(240, 36, 1, 764, QColor(0x8A8F99));
        painter.fillRect(1260, 36, 20, 764, QColor(0xC8CCD2));
    }
    const QStringList words = QStringLiteral("Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliet Kilo Lima "
                                             "Mike November Oscar Papa Quebec Romeo Sierra Tango Uniform Victor")
                                  .split(u' ');
    for (int i = 0; i < words.size(); ++i) {
        const int baseline = 70 + i * 32 + (i * 7) % 11;
        page.write({20, baseline}, QStringLiteral("Folder %1").arg(i + 10), 15);
        page.write({270, baseline}, QStringLiteral("%1 invoice %2 shipping").arg(words[i]).arg(i + 100), 15);
    }
    const QString text = runTask(TextRecognition::recognizeText(*reader, page.image), 60000);
    for (const RenderedText::Line& line : page.lines)
        EXPECT_EQ(text.count(line.text), 1) << line.text.toStdString() << " in " << text.toStdString();
}

// A table of small text with striped rows and a bold header: every cell is read, once.
TEST_F(TesseractReading, everyCellOfATableIsReadOnce)
{
    const QStringList words =
        QStringLiteral("Invoice Payment Customer Balance Shipping Account Release Deploy Review Branch Status Anchor "
                       "Basket Cactus Dragon Falcon Glider Hammer Jungle Kernel Lemon Magnet Nickel Oyster Parrot "
                       "Rocket Silver Tomato Velvet Walnut Summer Winter Spring Autumn Morning Evening Harbor Island "
                       "Jacket Kettle Ladder Meadow Needle Orange Pencil Quarry Ribbon Saddle")
            .split(u' ');
    constexpr int columns = 6;
    RenderedText page({1100, 40 + 26 * int(words.size() / columns) + 30}, QColor(0xF6F7F9));
    {
        QPainter painter(&page.image);
        for (int row = 0; row <= words.size() / columns; row += 2)
            painter.fillRect(20, 22 + row * 26, 1060, 26, Qt::white);
    }
    for (int i = 0; i < words.size(); ++i) {
        const int row = i / columns;
        page.write({40 + (i % columns) * 175, 40 + row * 26}, words[i], 13, QColor(0x20242D), row == 0);
    }
    const QString text = runTask(TextRecognition::recognizeText(*reader, page.image), 60000);
    const QStringList read = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words)
        EXPECT_EQ(read.count(word), 1) << word.toStdString() << " in " << text.toStdString();
}

// The same page in every kind of picture reads the same; a transparent one as if on white.
TEST_F(TesseractReading, everyPictureFormatReadsTheSame)
{
    const RenderedText page = settingsPage(Qt::white, QColor(0x20242D));
    QImage transparent = page.image.convertToFormat(QImage::Format_ARGB32);
    // White made see-through: what is left is the ink, over nothing.
    for (int y = 0; y < transparent.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(transparent.scanLine(y));
        for (int x = 0; x < transparent.width(); ++x) {
            if (row[x] == qRgba(255, 255, 255, 255))
                row[x] = qRgba(0, 0, 0, 0);
        }
    }
    const QString expected = runTask(TextRecognition::recognizeText(*reader, page.image), 60000);
    ASSERT_TRUE(expected.contains(QStringLiteral("Countdown before recording starts")));
    const QList<std::pair<const char*, QImage>> pictures{
        {"grey", page.image.convertToFormat(QImage::Format_Grayscale8)},
        {"indexed", page.image.convertToFormat(QImage::Format_Indexed8)},
        {"24-bit", page.image.convertToFormat(QImage::Format_RGB888)},
        {"transparent", transparent},
    };
    for (const auto& [name, picture] : pictures)
        EXPECT_EQ(runTask(TextRecognition::recognizeText(*reader, picture), 60000), expected) << name;
}

TEST_F(TesseractReading, severalPicturesAtOnceEachGetTheirOwnText)
{
    QList<Task<QString>> tasks;
    QStringList expected;
    for (int i = 0; i < 6; ++i) {
        RenderedText page({600, 120}, Qt::white);
        page.write({30, 70}, QStringLiteral("Capture number %1 is ready").arg(i + 2), 20);
        expected.append(page.lines[0].text);
        tasks.append(TextRecognition::recognizeText(*reader, page.image));
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(runTask(tasks[i], 60000), expected[i]);
}

TEST(TesseractIdle, anIdleReaderFreesItsEnginesAndLoadsThemAgainForTheNextPicture)
{
    TesseractRecognizer::Options options;
    options.idleMs = 100;
    TesseractRecognizer reader(options);
    const RenderedText page = settingsPage(Qt::white, Qt::black);
    const auto readPage = [&] { return runTask(TextRecognition::recognizeText(reader, page.image), 60000); };
    const auto enginesEnd = [] {
        QDeadlineTimer deadline(20000);
        while (TesseractRecognizer::enginesLoaded() > 0 && !deadline.hasExpired()) {
            QEventLoop wait;
            QTimer::singleShot(10, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return TesseractRecognizer::enginesLoaded() == 0;
    };
    QStringList expected;
    for (const RenderedText::Line& line : page.lines)
        expected.append(line.text);

    EXPECT_EQ(readPage(), expected.join(u'\n'));
    EXPECT_GT(TesseractRecognizer::enginesLoaded(), 0);
    ASSERT_TRUE(enginesEnd());
    EXPECT_EQ(readPage(), expected.join(u'\n'));
    EXPECT_GT(TesseractRecognizer::enginesLoaded(), 0);
    ASSERT_TRUE(enginesEnd());
}

// A worker frees its engine as its thread exits; the reader's end must wait for that, or the
// process may leave while an engine is still being freed, and tear the shared model data down
// under it.
TEST(TesseractIdle, aReaderHasFreedEveryEngineWhenItIsGone)
{
    const RenderedText page = settingsPage(Qt::white, Qt::black);
    for (int round = 0; round < 3; ++round) {
        {
            TesseractRecognizer::Options options;
            options.workers = 3;
            TesseractRecognizer reader(options);
            // Pictures read at once, so several workers load an engine.
            QList<Task<QString>> readings;
            for (int i = 0; i < 3; ++i)
                readings.append(TextRecognition::recognizeText(reader, page.image));
            for (Task<QString>& reading : readings)
                EXPECT_FALSE(runTask(reading, 60000).isEmpty());
            EXPECT_GT(TesseractRecognizer::enginesLoaded(), 1);
        }
        ASSERT_EQ(TesseractRecognizer::enginesLoaded(), 0) << "round " << round;
    }
}

TEST_F(TesseractReading, pictureWithoutTextGivesEmptyResults)
{
    RenderedText page({640, 400}, QColor(0xF4F5F8));
    {
        QPainter painter(&page.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x8172DC));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(40, 40, 240, 160), 12, 12);
        painter.setBrush(QColor(0xFFFFFF));
        painter.drawRoundedRect(QRectF(320, 40, 280, 300), 12, 12);
    }
    EXPECT_EQ(runTask(TextRecognition::recognizeText(*reader, page.image), 60000), QString());
    EXPECT_TRUE(runTask(TextRecognition::textRegions(*reader, page.image), 60000).isEmpty());
    EXPECT_EQ(runTask(TextRecognition::nearestLabel(*reader, page.image, {0.5, 0.5}), 60000), QString());

    const QImage dot(1, 1, QImage::Format_RGB32);
    EXPECT_EQ(runTask(TextRecognition::recognizeText(*reader, dot), 60000), QString());
}

TEST_F(TesseractReading, unreadablePictureIsAnErrorForTheCaller)
{
    EXPECT_THROW(runTask(TextRecognition::recognizeText(*reader, QImage()), 60000), KelvError);
    EXPECT_THROW(runTask(TextRecognition::textRegions(*reader, QImage()), 60000), KelvError);
    EXPECT_THROW(runTask(TextRecognition::nearestLabel(*reader, QImage(), {0.5, 0.5}), 60000), KelvError);
    EXPECT_THROW(runTask(RedactionDetection::suggestions(*reader, QImage()), 60000), KelvError);
}

// Without its recognition data the engine cannot start: every reading says so, none crashes.
TEST(TesseractWithoutData, readingsFailWithAnError)
{
    QTemporaryDir empty;
    const QByteArray saved = qgetenv("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", empty.path().toUtf8());
    {
        TesseractRecognizer reader;
        RenderedText page({400, 100}, Qt::white);
        page.write({20, 60}, QStringLiteral("Hello"), 20);
        for (int i = 0; i < 2; ++i) {
            try {
                runTask(TextRecognition::recognizeText(reader, page.image), 60000);
                ADD_FAILURE() << "no error";
            } catch (const KelvError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("recognition data"))) << e.what();
            }
        }
    }
    if (saved.isNull())
        qunsetenv("TESSDATA_PREFIX");
    else
        qputenv("TESSDATA_PREFIX", saved);
}

TEST_F(TesseractReading, nearestLabelOfAFormField)
{
    RenderedText form({800, 300}, Qt::white);
    form.write({40, 60}, QStringLiteral("Username"), 16);
    form.write({40, 140}, QStringLiteral("Password"), 16);
    form.write({40, 220}, QStringLiteral("jane@example.com"), 16);
    {
        QPainter painter(&form.image);
        painter.setPen(QColor(0xAFB8C8));
        painter.drawRect(200, 40, 300, 30);
        painter.drawRect(200, 120, 300, 30);
    }
    auto labelAt = [&](QPoint pixel) {
        const QPointF point(double(pixel.x()) / form.image.width(), double(pixel.y()) / form.image.height());
        return runTask(TextRecognition::nearestLabel(*reader, form.image, point), 60000);
    };
    const int usernameRight = form.lines[0].ink.right();
    EXPECT_EQ(labelAt({usernameRight + 50, 55}), QStringLiteral("Username"));
    EXPECT_EQ(labelAt({form.lines[1].ink.right() + 50, 135}), QStringLiteral("Password"));
    EXPECT_EQ(labelAt({usernameRight + 90, 55}), QString());              // beyond 60 pixels
    EXPECT_EQ(labelAt({form.lines[2].ink.right() + 10, 215}), QString()); // a private address
    EXPECT_EQ(labelAt({600, 100}), QString());
}

TEST_F(TesseractReading, redactionSuggestionsCoverTheSensitiveLines)
{
    RenderedText page({900, 260}, Qt::white);
    page.write({40, 60}, QStringLiteral("Welcome back"), 20);
    page.write({40, 130}, QStringLiteral("Signed in as jane.doe@example.com"), 16);
    page.write({40, 200}, QStringLiteral("Card 4111 1111 1111 1111"), 16);
    const QList<RedactionSuggestion> found = runTask(RedactionDetection::suggestions(*reader, page.image), 60000);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].category, QStringLiteral("Email address"));
    EXPECT_EQ(found[1].category, QStringLiteral("Payment identifier"));
    for (int i = 0; i < 2; ++i) {
        const QRect ink = page.lines[i + 1].ink;
        const QRectF r = found[i].rect;
        EXPECT_TRUE(r.contains(QRectF(double(ink.left() + 2) / 900, double(ink.top() + 2) / 260,
                                      double(ink.width() - 4) / 900, double(ink.height() - 4) / 260)))
            << i;
    }
}

} // namespace
