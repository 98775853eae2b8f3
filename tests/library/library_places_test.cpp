#include "library_fixture.h"

#include <future>

namespace {

using namespace LibraryFixture;

TEST_F(LibraryTest, NewScreenshotFilesNeverClash)
{
    EXPECT_EQ(messageOf([&] { open(std::nullopt)->newScreenshotURL(); }), "Choose your capture folder before saving.");

    auto library = openChosen();
    const QString first = library->newScreenshotURL();
    EXPECT_TRUE(QFileInfo(screenshots()).isDir());
    EXPECT_EQ(QFileInfo(first).path(), screenshots());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("Screenshot "));
    EXPECT_TRUE(first.endsWith(".png"));

    writeFile(screenshots() + "/Plan.png", "x");
    writeFile(screenshots() + "/Plan (2).png", "x");
    EXPECT_EQ(library->newScreenshotURL(QString("Plan")), screenshots() + "/Plan (3).png");
    EXPECT_EQ(library->newScreenshotURL(QString("a/b")), screenshots() + "/a-b.png");
    // A dangling link still holds its name.
    ASSERT_TRUE(QFile::link(tmp.filePath("nowhere"), screenshots() + "/Link.png"));
    EXPECT_EQ(library->newScreenshotURL(QString("Link")), screenshots() + "/Link (2).png");
}

// The capture flow places and writes the file on a worker, then records it.
TEST_F(LibraryTest, AScreenshotPlacedAndWrittenOnAnotherThreadIsRecordedOnce)
{
    auto library = openChosen();
    const QString root = library->root();
    const QString file = std::async(std::launch::async, [&root] {
                             const QString placed = Library::newScreenshotURL(root, QString("Away"));
                             Library::writeScreenshot(pngBytes(3, 2), placed);
                             return placed;
                         }).get();
    EXPECT_EQ(file, screenshots() + "/Away.png");
    const CaptureProject added = library->addWrittenScreenshot(file, QSize(3, 2), makeProject("x", "image", day(1)));
    EXPECT_EQ(added.name, "Away");
    EXPECT_EQ(added.width, 3);
    EXPECT_EQ(storedRecords(chosenRoot).size(), 1);
    EXPECT_EQ(library->newScreenshotURL(QString("Away")), screenshots() + "/Away (2).png");

    writeFile(tmp.filePath("plain"), "x");
    EXPECT_EQ(messageOf([&] { Library::newScreenshotURL(tmp.filePath("plain"), QString("No")); }),
              "Your capture folder is unavailable. Reconnect its disk or choose a folder in Settings.");
    EXPECT_TRUE(messageOf([&] { Library::writeScreenshot("x", tmp.filePath("plain/No.png")); }).contains("No.png"));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("plain/No.png")));
}

TEST_F(LibraryTest, TwoScreenshotsInOneSecondGetNumberedNames)
{
    auto library = openChosen();
    // The same second twice in a row: taken when the clock is at least 0.2 s from a new one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (QTime::currentTime().msec() < 800)
            break;
        QThread::msleep(250);
    }
    const QString first = library->newScreenshotURL();
    writeFile(first, "x");
    const QString second = library->newScreenshotURL();
    EXPECT_EQ(second, first.chopped(4) + " (2).png");
}

TEST_F(LibraryTest, PackageFoldersAreReservedOnceAndNumberedOnClash)
{
    auto library = openChosen();
    CaptureProject recording = makeProject("Demo", "video", day(1));
    EXPECT_EQ(Library::uniquePackageURL(recording, recordings()), recordings() + "/Demo.kelvoranrecording");
    QDir().mkpath(recordings() + "/Demo.kelvoranrecording");
    QDir().mkpath(recordings() + "/Demo (2).kelvoranrecording");
    EXPECT_EQ(Library::uniquePackageURL(recording, recordings()), recordings() + "/Demo (3).kelvoranrecording");

    library->prepareFolder(recording);
    const QString reserved = recordings() + "/Demo (3).kelvoranrecording";
    EXPECT_EQ(library->locations().value(recording.id), reserved);
    EXPECT_TRUE(QFileInfo(reserved).isDir());
    EXPECT_EQ(library->folder(recording), reserved);
    // Renaming the recording or preparing again moves nothing.
    recording.name = "Renamed";
    library->prepareFolder(recording);
    EXPECT_EQ(library->folder(recording), reserved);
    EXPECT_EQ(library->fileURL("recording-in-progress.json", recording), reserved + "/recording-in-progress.json");
}

TEST_F(LibraryTest, ProjectFoldersByKind)
{
    auto library = openChosen();
    const CaptureProject shot = makeProject("Shot", "image", day(1));
    const CaptureProject oddKind = makeProject("Odd", "Video", day(1));
    const CaptureProject recording = makeProject("Trip: day 1", "video", day(1));
    EXPECT_EQ(library->folder(shot), screenshots() + "/" + idString(shot.id));
    EXPECT_EQ(library->folder(oddKind), recordings() + "/" + idString(oddKind.id));
    EXPECT_EQ(library->folder(recording), recordings() + "/Trip  day 1.kelvoranrecording");

    library->prepareFolder(shot);
    EXPECT_TRUE(QFileInfo(screenshots() + "/" + idString(shot.id)).isDir());

    CaptureProject saved = shot;
    saved.savedImagePath = tmp.filePath("Desktop/pic.png");
    EXPECT_EQ(library->folder(saved), tmp.filePath("Desktop"));
    EXPECT_EQ(library->fileURL("thumbnail.png", saved), tmp.filePath("Desktop/pic.png"));

    EXPECT_EQ(messageOf([&] { open(std::nullopt)->prepareFolder(recording); }),
              "Choose your capture folder in Settings before saving.");
}

TEST_F(LibraryTest, Thumbnails)
{
    auto library = openChosen();
    CaptureProject recording = makeProject("Rec", "video", day(1));
    library->prepareFolder(recording);
    EXPECT_FALSE(library->thumbnail(recording));
    writeFile(library->fileURL("thumbnail.png", recording), pngBytes(8, 6));
    ASSERT_TRUE(library->thumbnail(recording));
    EXPECT_EQ(library->thumbnail(recording)->size(), QSize(8, 6));

    recording.image = "cover.png";
    writeFile(library->fileURL("cover.png", recording), pngBytes(3, 2));
    EXPECT_EQ(library->thumbnail(recording)->size(), QSize(3, 2));

    writeFile(tmp.filePath("Captures/outside.png"), pngBytes(5, 5));
    recording.image = "../../outside.png";
    EXPECT_FALSE(library->thumbnail(recording));

    CaptureProject saved = makeProject("Saved", "image", day(1));
    saved.savedImagePath = tmp.filePath("Captures/outside.png");
    EXPECT_EQ(library->thumbnail(saved)->size(), QSize(5, 5));
}

} // namespace
