#include "library/capture_text_index.h"

#include "library_fixture.h"
#include "platform/tesseract/tesseract_recognizer.h"

#include <QElapsedTimer>
#include <QFont>
#include <QPainter>

using namespace LibraryFixture;

namespace {

QByteArray wordPicture(const QString& word)
{
    QImage image(420, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(QColor(0x20242D));
    painter.drawText(QPoint(24, 68), word);
    painter.end();
    return pngBytes(image);
}

// Three screenshots in a real library read by the real reader, then searched as the main
// window searches: every capture asked in turn.
TEST_F(LibraryTest, ScreenshotsAreFoundByTheirOwnWordsAfterIndexing)
{
    auto library = openChosen();
    const QStringList words = {"Invoice", "Harbour", "Telescope"};
    for (int i = 0; i < words.size(); ++i)
        library->addScreenshot(wordPicture(words[i] + " " + QString::number(2024 + i)),
                               library->newScreenshotURL(QStringLiteral("Shot %1").arg(i)),
                               makeProject("x", "image", day(i + 1)));

    const QString storage = tmp.filePath("data/Search/text-index.json");
    writeFile(storage, "{\"broken"); // a damaged index from an earlier crash
    TesseractRecognizer reader(TesseractRecognizer::Options{.workers = 2});
    CaptureTextIndex index(reader, storage);
    EXPECT_TRUE(index.entries().isEmpty());
    QObject::connect(library.get(), &Library::projectsChanged, &index, [&] { index.prune(std::nullopt, *library); });

    index.update(*library);
    QElapsedTimer clock;
    clock.start();
    while (index.busy() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    ASSERT_FALSE(index.busy());
    EXPECT_EQ(index.status(), "3 screenshots indexed locally. 0 could not be read.");
    CaptureTextIndex reread(reader, storage);
    clock.restart();
    while (reread.loading() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(reread.entries(), index.entries());

    auto found = [&](const QString& query) {
        QStringList names;
        for (const CaptureProject& project : library->projects()) {
            if (index.matches(project, *library, query))
                names.append(project.name);
        }
        return names;
    };
    for (int i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i].toStdString());
        const QStringList own = {QStringLiteral("Shot %1").arg(i)};
        EXPECT_EQ(found(words[i]), own);
        EXPECT_EQ(found(words[i].toUpper()), own);
        EXPECT_EQ(found(words[i].toLower().left(5)), own);
    }
    EXPECT_TRUE(found("Lantern").isEmpty());

    // Marking one as favourite publishes a new list; its text stays findable.
    CaptureProject favourite = library->projects().at(1);
    favourite.favorite = true;
    library->update(favourite);
    EXPECT_EQ(index.entries().size(), 3);
    EXPECT_EQ(found("harbour"), QStringList{"Shot 1"});
}

} // namespace
