// Pictures in the capture folder may come from anywhere. One whose reader loads the files it
// names (SVG) would show the user's other pictures in the library, or hold a reader in the
// open of a pipe named there: the scan passes over it and no thumbnail is made of it.
#include "library/thumbnail_cache.h"
#include "library_fixture.h"
#include "support/naming_svg.h"
#include "support/pipe_trap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

using namespace LibraryFixture;

class ForeignPictures : public LibraryTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pipe.made());
        QImage red(120, 90, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(own));
        ASSERT_FALSE(QImage::fromData(namingSvg(own)).isNull()) << "Qt reads SVG here, so the refusal is tested";
    }

    QString own = tmp.filePath("own.png");
    PipeTrap pipe{tmp.filePath("pipe")};
};

TEST_F(ForeignPictures, TheScanTakesOnlyPngAndJpegPictures)
{
    QDir().mkpath(screenshots());
    writeFile(screenshots() + "/Real.png", pngBytes(37, 21));
    QImage photo(30, 20, QImage::Format_RGB32);
    photo.fill(Qt::green);
    ASSERT_TRUE(photo.save(screenshots() + "/Photo.jpeg", "JPEG"));
    // The content decides between the two, not the name.
    writeFile(screenshots() + "/Swapped.jpg", pngBytes(11, 7));
    writeFile(screenshots() + "/Drawing.png", namingSvg(own));
    writeFile(screenshots() + "/Waiting.jpg", namingSvg(tmp.filePath("pipe")));
    ASSERT_TRUE(photo.save(screenshots() + "/Bitmap.png", "BMP"));

    auto library = openChosen();
    EXPECT_EQ(library->problem(), std::nullopt);
    QStringList listed = names(library->projects());
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Photo", "Real", "Swapped"}));
    EXPECT_FALSE(pipe.opened()) << "the scan waited on the pipe";
}

TEST_F(ForeignPictures, NoThumbnailOrPictureIsMadeOfThem)
{
    const QString drawing = tmp.filePath("Drawing.svg");
    const QString disguised = tmp.filePath("Drawing.png");
    const QString waiting = tmp.filePath("Waiting.png");
    writeFile(drawing, namingSvg(own));
    writeFile(disguised, namingSvg(own));
    writeFile(waiting, namingSvg(tmp.filePath("pipe")));

    ThumbnailCache cache;
    for (const QString& file : {drawing, disguised, waiting}) {
        EXPECT_EQ(Library::readThumbnail(file), std::nullopt) << file.toStdString();
        EXPECT_EQ(Library::openPicture(file), std::nullopt) << file.toStdString();

        // The library's cards read on the cache's workers.
        const QUuid id = QUuid::createUuid();
        QImage card;
        ThumbnailCache::State state = ThumbnailCache::State::loading;
        const QDeadlineTimer deadline(60000);
        while ((state = cache.picture(id, file, QSize(100, 100), &card)) == ThumbnailCache::State::loading
               && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(state, ThumbnailCache::State::missing) << file.toStdString();
    }
    EXPECT_FALSE(pipe.opened()) << "a reading waited on the pipe";
}

} // namespace
