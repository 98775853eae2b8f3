#include "library_fixture.h"

#include "platform/settings_defaults.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace LibraryFixture;

class SavingTest : public LibraryTest {
protected:
    QString trash = tmp.filePath("data/Trash");
    OwnDataHome dataHome{tmp.filePath("data")};

    // A recording package outside the library, as another computer would have made it.
    QString makePackage(const QString& where, CaptureProject project)
    {
        project.screen = MediaFile{"screen.mov", 0};
        project.microphone = MediaFile{"microphone.m4a", 0.25};
        writeProject(where, project);
        writeFile(where + "/screen.mov", QByteArray(2 * 1024 * 1024 + 3, 's'));
        writeFile(where + "/microphone.m4a", "mic");
        return where;
    }
};

TEST_F(SavingTest, AddingAScreenshotRecordsItsFile)
{
    auto library = openChosen();
    EXPECT_EQ(messageOf([&] {
                  library->addScreenshot("not an image", screenshots() + "/x.png", makeProject("x", "image", day(1)));
              }),
              "The screenshot could not be encoded.");
    EXPECT_FALSE(QFileInfo::exists(screenshots() + "/x.png"));

    CaptureProject project = makeProject("Screenshot 1", "image", day(1));
    project.crop = QRectF(0.1, 0.1, 0.5, 0.5);
    const QString file = library->newScreenshotURL(QString("Board"));
    const QByteArray png = pngBytes(9, 4);
    const CaptureProject added = library->addScreenshot(png, file, project);
    EXPECT_EQ(readFile(file), png);
    EXPECT_EQ(added.id, project.id);
    EXPECT_EQ(added.savedImagePath, file);
    EXPECT_EQ(added.savedImageBookmark, file.toUtf8());
    EXPECT_EQ(added.image, "Board.png");
    EXPECT_EQ(added.name, "Board");
    EXPECT_EQ(added.width, 9);
    EXPECT_EQ(added.height, 4);
    EXPECT_FALSE(added.crop);
    ASSERT_EQ(library->projects().size(), 1);
    ASSERT_EQ(storedRecords(chosenRoot).size(), 1);

    // Saving over it again replaces the entry instead of adding one.
    library->addScreenshot(pngBytes(2, 2), file, added);
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_EQ(library->projects().first().width, 2);
    EXPECT_EQ(storedRecords(chosenRoot).size(), 1);
}

TEST_F(SavingTest, AScreenshotsRecordIsOnDiskWhenItsSaveReturns)
{
    const QString ini = tmp.filePath("config/Kelvoran.ini");
    SettingsDefaults settings(ini);
    Library library(chosenRoot, settings, fallback);
    const CaptureProject added =
        library.addScreenshot(pngBytes(9, 4), library.newScreenshotURL(), makeProject("Shot", "image", day(1)));

    // What the next launch after a kill would find: the files, with no event processed.
    bool written = false;
    for (const QByteArray& bytes : snapshot(QFileInfo(ini).path()))
        written = written || bytes.contains(idString(added.id).toUtf8());
    EXPECT_TRUE(written);
}

TEST_F(SavingTest, AReloadThatFindsNothingNewWritesNothing)
{
    const QString ini = tmp.filePath("config/Kelvoran.ini");
    SettingsDefaults settings(ini);
    QStringList files;
    {
        Library library(chosenRoot, settings, fallback);
        for (int i = 0; i < 40; ++i) {
            files.append(library.newScreenshotURL(QString("Shot %1").arg(i)));
            library.addScreenshot(pngBytes(3, 3), files.last(), makeProject("Shot", "image", day(1)));
        }
    }
    auto modified = [&] {
        QMap<QString, QDateTime> times;
        for (const QString& file : {ini, settings.valueFile(Library::recordsKey(chosenRoot))})
            times.insert(file, QFileInfo(file).fileTime(QFileDevice::FileModificationTime));
        return times;
    };
    const auto before = modified();
    QThread::msleep(20);
    Library again(chosenRoot, settings, fallback);
    ASSERT_EQ(again.projects().size(), 40);
    EXPECT_EQ(modified(), before);

    // A file that went takes its record with it.
    ASSERT_TRUE(QFile::remove(files.first()));
    again.reload();
    EXPECT_EQ(SettingsDefaults(ini).json(Library::recordsKey(chosenRoot)).toArray().size(), 39);
}

// A large library's records are most of its idle memory: the list holds no spare room, and
// the encodings kept for the next save write the very bytes a fresh encoding would.
TEST_F(SavingTest, ALargeLibraryKeepsItsRecordsCompactAndWritesThemExactly)
{
    const QString ini = tmp.filePath("config/Kelvoran.ini");
    SettingsDefaults settings(ini);
    QJsonArray stored;
    for (int i = 0; i < 300; ++i) {
        const QString file = screenshots() + QString("/Shot %1.png").arg(i);
        writeFile(file, pngBytes(3, 3));
        CaptureProject project = makeProject(QString("Shot %1").arg(i), "image", day(1 + i % 28));
        project.savedImagePath = file;
        project.savedImageBookmark = file.toUtf8();
        project.image = QFileInfo(file).fileName();
        stored.append(Json::toValue(project));
    }
    settings.setJson(Library::recordsKey(chosenRoot), stored);
    ASSERT_TRUE(settings.sync());

    for (const Library::Loading loading : {Library::Loading::now, Library::Loading::inBackground}) {
        Library library(chosenRoot, settings, fallback, nullptr, loading);
        if (loading == Library::Loading::inBackground) {
            library.loadInBackground();
            library.settle();
        }
        ASSERT_EQ(library.projects().size(), 300);
        EXPECT_LE(library.projects().capacity(), 300 + 8); // the folders beside the records

        const QString file = library.newScreenshotURL(QString("New"));
        library.addScreenshot(pngBytes(3, 3), file, makeProject("New", "image", day(28)));
        ASSERT_EQ(library.projects().size(), 301);
        EXPECT_EQ(library.projects().capacity(), 301);
        const QByteArray written = readFile(settings.valueFile(Library::recordsKey(chosenRoot)));
        QByteArrayList fresh;
        for (const CaptureProject& project : library.projects())
            fresh.append(Json::encode(project, Json::Compact));
        EXPECT_EQ(written, '[' + fresh.join(',') + ']');
        ASSERT_TRUE(QFile::remove(file));
    }
}

TEST_F(SavingTest, SavingOneRecordRewritesItAndKeepsTheOthersAsStored)
{
    QStringList files;
    {
        auto library = openChosen();
        for (int i = 0; i < 3; ++i) {
            files.append(library->newScreenshotURL(QString("Shot %1").arg(i)));
            library->addScreenshot(pngBytes(3, 3), files.last(), makeProject("Shot", "image", day(1 + i)));
        }
    }
    // Two records of one id (an older version wrote such), each with its own file.
    QJsonArray stored = storedRecords(chosenRoot);
    QJsonObject twin = stored[2].toObject();
    twin["savedImagePath"] = files[0] + ".twin.png";
    twin["name"] = "Twin";
    twin.remove("savedImageBookmark");
    QFile::copy(files[0], files[0] + ".twin.png");
    stored.append(twin);
    defaults.setJson(Library::recordsKey(chosenRoot), stored);

    auto library = openChosen();
    ASSERT_EQ(library->projects().size(), 4);
    CaptureProject edited = *std::find_if(library->projects().begin(), library->projects().end(),
                                          [](const CaptureProject& p) { return p.name == "Shot 1"; });
    edited.favorite = true;
    library->save(edited);

    const QJsonArray after = storedRecords(chosenRoot);
    ASSERT_EQ(after.size(), 4) << QJsonDocument(after).toJson().toStdString();
    QStringList names;
    for (const QJsonValue& record : after) {
        const QJsonObject object = record.toObject();
        names.append(object["name"].toString());
        EXPECT_EQ(object["favorite"].toBool(), object["name"] == "Shot 1") << object["name"].toString().toStdString();
    }
    names.sort();
    EXPECT_EQ(names, QStringList({"Shot 0", "Shot 1", "Shot 2", "Twin"}));
}

TEST_F(SavingTest, SavingFolderProjectsWritesProjectJson)
{
    auto library = openChosen();
    CaptureProject recording = makeProject("Talk", "video", day(2));
    recording.duration = 12.5;
    library->save(recording);
    const QString file = recordings() + "/Talk.kelvoranrecording/project.json";
    const QByteArray text = readFile(file);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains("\n    \"")); // pretty-printed
    EXPECT_EQ(Json::decode<CaptureProject>(text).duration, 12.5);
    ASSERT_EQ(library->projects().size(), 1);

    // A record that cannot be written leaves the file and the list as they were.
    CaptureProject broken = recording;
    broken.width = std::nan("");
    EXPECT_FALSE(messageOf([&] { library->save(broken); }).isEmpty());
    EXPECT_EQ(readFile(file), text);
    EXPECT_EQ(library->projects().first().width, 640);

    library->update(broken);
    EXPECT_TRUE(library->problem());

    // Saving again replaces the entry and the file.
    recording.favorite = true;
    library->save(recording);
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_TRUE(Json::decode<CaptureProject>(readFile(file)).favorite);

    library->reload();
    EXPECT_EQ(names(library->projects()), QStringList{"Talk"});
    EXPECT_TRUE(library->projects().first().favorite);
}

// A screenshot record that cannot be encoded is refused without a trace: the list and the
// stored records stay as they were, and the next saves go through.
TEST_F(SavingTest, ARefusedScreenshotRecordLeavesEverythingAsItWas)
{
    auto library = openChosen();
    const CaptureProject first = library->addScreenshot(pngBytes(4, 4), library->newScreenshotURL(QString("First")),
                                                        makeProject("First", "image", day(1)));
    const QJsonArray recordsBefore = storedRecords(chosenRoot);
    const QList<CaptureProject> listBefore = library->projects();

    CaptureProject broken = makeProject("Broken", "image", day(2));
    broken.savedImagePath = tmp.filePath("Desktop/broken.png");
    writeFile(*broken.savedImagePath, pngBytes(3, 3));
    broken.edits.microphoneVolume = std::numeric_limits<double>::infinity();
    CaptureProject changedFirst = first;
    changedFirst.annotations.append(Markup(MarkupTool::arrow, {{0, 0}, {std::nan(""), 1}}, "FF0000"));
    for (const CaptureProject& refused : {broken, changedFirst}) {
        SCOPED_TRACE(refused.name.toStdString());
        EXPECT_FALSE(messageOf([&] { library->save(refused); }).isEmpty());
        EXPECT_EQ(storedRecords(chosenRoot), recordsBefore);
        ASSERT_EQ(library->projects().size(), listBefore.size());
        EXPECT_EQ(library->projects().first().annotations, listBefore.first().annotations);
        EXPECT_EQ(library->projects().first().name, listBefore.first().name);
    }

    // A new screenshot whose record cannot be encoded is refused before its file is written.
    const QString file = library->newScreenshotURL(QString("Refused"));
    EXPECT_FALSE(messageOf([&] { library->addScreenshot(pngBytes(4, 4), file, broken); }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(storedRecords(chosenRoot), recordsBefore);
    EXPECT_EQ(library->projects().size(), listBefore.size());

    // Later saves of screenshot records are stored.
    CaptureProject renamed = first;
    renamed.favorite = true;
    library->save(renamed);
    broken.edits.microphoneVolume = 1;
    library->save(broken);
    EXPECT_EQ(names(library->projects()), (QStringList{"Broken", "First"}));
    const QJsonArray records = storedRecords(chosenRoot);
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(Json::fromValue<CaptureProject>(records.at(1)).favorite);
}

TEST_F(SavingTest, SavingWithoutAFolder)
{
    auto library = open(std::nullopt);
    EXPECT_EQ(messageOf([&] { library->save(makeProject("Rec", "video", day(1))); }),
              "Choose your capture folder in Settings before saving.");
    EXPECT_TRUE(library->projects().isEmpty());

    // A screenshot kept as a plain file only needs its record.
    CaptureProject saved = makeProject("Saved", "image", day(1));
    saved.savedImagePath = tmp.filePath("Desktop/saved.png");
    writeFile(*saved.savedImagePath, pngBytes(3, 3));
    library->save(saved);
    EXPECT_EQ(library->projects().size(), 1);
    EXPECT_EQ(storedRecords(fallback).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(fallback));
}

TEST_F(SavingTest, ImportingTwiceCopiesOnce)
{
    CaptureProject project = makeProject("Imported", "video", day(3));
    const QString package = makePackage(tmp.filePath("Downloads/Imported.kelvoranrecording"), project);
    const auto before = snapshot(package);

    auto library = openChosen();
    EXPECT_EQ(library->importRecording(package), project.id);
    const QString copy = recordings() + "/Imported.kelvoranrecording";
    EXPECT_EQ(snapshot(copy), before);
    EXPECT_EQ(snapshot(package), before);
    EXPECT_EQ(library->locations().value(project.id), copy);
    ASSERT_EQ(names(library->projects()), QStringList{"Imported"});

    EXPECT_EQ(library->importRecording(package), project.id);
    EXPECT_EQ(QDir(recordings()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Imported.kelvoranrecording"});
}

TEST_F(SavingTest, ImportRefusesBeforeCopyingAnything)
{
    auto library = openChosen();
    QDir().mkpath(recordings());
    struct Case {
        const char* what;
        std::function<void(CaptureProject&, const QString&)> craft;
        QString message;
    } cases[] = {
        {"media ..",
         [](CaptureProject& p, const QString&) {
             p.camera = MediaFile{"..", 0};
         },
         "The recording contains an invalid media reference."},
        {"media path",
         [](CaptureProject& p, const QString&) {
             p.systemAudio = MediaFile{"../../x.m4a", 0};
         },
         "The recording contains an invalid media reference."},
        {"image path", [](CaptureProject& p, const QString&) { p.image = "a/b.png"; },
         "The recording contains an invalid media reference."},
        {"not a recording", [](CaptureProject& p, const QString&) { p.kind = "image"; },
         "This is not a recording project."},
        {"symbolic link",
         [](CaptureProject&, const QString& where) { QFile::link("/etc/hostname", where + "/notes.txt"); },
         "A project contains a symbolic link. Copy was stopped to preserve your files."},
        {"a picture larger than any screen",
         [](CaptureProject& p, const QString&) {
             p.width = 40000;
             p.height = 40000;
         },
         "This recording is too large to open (40000 × 40000 pixels)."},
        {"a picture larger than any H.264 stream",
         [](CaptureProject& p, const QString&) {
             p.width = 16000;
             p.height = 16000;
         },
         "This recording is too large to open (16000 × 16000 pixels)."},
        {"a negative size", [](CaptureProject& p, const QString&) { p.height = -720; },
         "This recording’s size is invalid (640 × -720 pixels)."},
        {"a length no recording has", [](CaptureProject& p, const QString&) { p.duration = 1e300; },
         "This recording is too long to open (1e+300 seconds)."},
        {"a negative length", [](CaptureProject& p, const QString&) { p.duration = -1; },
         "This recording’s length is invalid (-1 seconds)."},
    };
    int n = 0;
    for (const Case& c : cases) {
        CaptureProject project = makeProject("Bad", "video", day(1));
        const QString where = tmp.filePath(QString("Downloads/%1.kelvoranrecording").arg(++n));
        makePackage(where, project); // writes a sound package first
        c.craft(project, where);
        writeProject(where, project);
        EXPECT_EQ(messageOf([&] { library->importRecording(where); }), c.message) << c.what;
        EXPECT_TRUE(QDir(recordings()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << c.what;
        EXPECT_TRUE(library->projects().isEmpty()) << c.what;
    }

    const QString package =
        makePackage(tmp.filePath("Downloads/Good.kelvoranrecording"), makeProject("Good", "video", day(1)));
    EXPECT_EQ(messageOf([&] { open(std::nullopt)->importRecording(package); }),
              "Choose your capture folder before opening a recording.");
}

TEST_F(SavingTest, TrashingAnInterruptedRecordingTakesItsWholePackage)
{
    const CaptureProject cutOff = makeProject("Cut off", "video", day(1));
    writeProject(recordings() + "/Cut off.kelvoranrecording", cutOff, "recording-in-progress.json");
    writeFile(recordings() + "/Cut off.kelvoranrecording/screen.mov", "partial");
    writeFile(screenshots() + "/Shot.png", pngBytes(4, 4));
    auto library = openChosen();
    ASSERT_EQ(library->interrupted().size(), 1);
    ASSERT_EQ(library->projects().size(), 1);

    library->moveToTrash(library->interrupted().first());
    EXPECT_TRUE(library->interrupted().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(recordings() + "/Cut off.kelvoranrecording"));
    EXPECT_EQ(readFile(trash + "/files/Cut off.kelvoranrecording/screen.mov"), "partial");

    library->moveToTrash(library->projects().first());
    EXPECT_TRUE(library->projects().isEmpty());
    EXPECT_TRUE(storedRecords(chosenRoot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(screenshots() + "/Shot.png"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/Shot.png"));

    // Something that is not there cannot be trashed, and the lists stay.
    writeFile(screenshots() + "/Other.png", pngBytes(4, 4));
    library->reload();
    CaptureProject missing = library->projects().first();
    QFile::remove(screenshots() + "/Other.png");
    EXPECT_FALSE(messageOf([&] { library->moveToTrash(missing); }).isEmpty());
    EXPECT_EQ(library->projects().size(), 1);
}

} // namespace
