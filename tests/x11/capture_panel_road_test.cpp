// The capture page of the real program, used as a person would: find the words on the screen,
// click them, and the screenshot lands in the library.
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

struct Word {
    QRect box;
    QString text;
};

// The words on `display` as the text reader sees them, each with its box on the screen.
QList<Word> wordsOnScreen(const QString& display, QSize size)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath("screen.png");
    QProcess grab;
    grab.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                          QString("%1x%2").arg(size.width()).arg(size.height()), "-i", display, "-frames:v", "1",
                          // Twice the size: the reader misses small interface text otherwise.
                          "-vf", "scale=iw*2:ih*2:flags=bicubic", picture});
    if (!grab.waitForFinished(20000) || grab.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not grab " << display.toStdString() << ": "
                      << grab.readAllStandardError().toStdString();
        return {};
    }
    if (qEnvironmentVariableIsSet("KELVORAN_SNAPSHOTS"))
        QFile::copy(picture, qEnvironmentVariable("KELVORAN_SNAPSHOTS") + "/capture-road.png");
    QProcess reader;
    // Sparse text: controls are scattered words, not paragraphs.
    reader.start("tesseract", {picture, "-", "--psm", "11", "tsv"});
    if (!reader.waitForFinished(60000))
        return {};
    QList<Word> words;
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 12 || fields[0] != "5")
            continue;
        const QString text = QString::fromUtf8(fields[11]).trimmed();
        if (!text.isEmpty())
            words.append(
                {QRect(fields[6].toInt() / 2, fields[7].toInt() / 2, fields[8].toInt() / 2, fields[9].toInt() / 2), text});
    }
    return words;
}

// The middle of the first run of words that reads `phrase`.
std::optional<QPoint> find(const QList<Word>& words, const QStringList& phrase)
{
    for (int i = 0; i + phrase.size() <= words.size(); ++i) {
        QRect box;
        bool match = true;
        for (int k = 0; k < phrase.size() && match; ++k) {
            match = words[i + k].text.compare(phrase[k], Qt::CaseInsensitive) == 0;
            box = box.united(words[i + k].box);
        }
        if (match)
            return box.center();
    }
    return std::nullopt;
}

TEST(CapturePanelRoad, MainDisplayAndSaveImageThenTheStartButtonSavesAScreenshotIntoTheLibrary)
{
    const QSize size(1280, 800);
    PrivateDisplay server(size);
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    // The page starts from the table's defaults: a region, into the editor.
    Sandbox sandbox(server.name(), {});
    ASSERT_TRUE(sandbox.start());
    ASSERT_FALSE(sandbox.mainWindow().isEmpty()) << "the main window did not come up";

    auto click = [&](const QStringList& phrase) {
        std::optional<QPoint> at;
        waitUntil([&] { return (at = find(wordsOnScreen(server.name(), size), phrase)).has_value(); }, 20000);
        if (!at)
            return false;
        sandbox.xdotool({"mousemove", "--sync", QString::number(at->x()), QString::number(at->y())});
        sandbox.xdotool({"click", "1"});
        return true;
    };
    ASSERT_TRUE(click({"Main", "display"})) << "no \"Main display\" on the screen";
    ASSERT_TRUE(click({"Save", "image"})) << "no \"Save image\" on the screen";
    ASSERT_TRUE(waitUntil(
        [&] {
            SettingsDefaults defaults(sandbox.settingsFile());
            return defaults.string("captureTarget") == "display" && defaults.string("destination") == "library";
        },
        10000))
        << "the choices were not stored";
    EXPECT_TRUE(sandbox.screenshots().isEmpty());

    ASSERT_TRUE(click({"Capture", "screenshot"})) << "no start button on the screen";
    ASSERT_TRUE(waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 20000)) << "no screenshot saved";
    const QStringList files = sandbox.screenshots();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QImageReader(files[0]).size(), size) << "the whole display";
    ASSERT_TRUE(waitUntil([&] { return !sandbox.records().isEmpty(); }, 5000));
    const QJsonObject record = sandbox.records().first().toObject();
    EXPECT_EQ(record.value("kind").toString(), "image");
    EXPECT_EQ(record.value("savedImagePath").toString(), files[0]);
}

} // namespace
