#include "library_fixture.h"

#include "library/bookmark.h"
#include "platform/settings_defaults.h"

#include "library/project_file.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace LibraryFixture;

const QString oneFailure = "1 project(s) could not be opened. Their original files are still in the library.";

// File permissions bind this process from here on, even when it runs as root.
void dropFileAccessOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        data[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
    }
    ::syscall(SYS_capset, &header, data);
}

TEST_F(LibraryTest, EmptyOrMissingFolderGivesEmptyListsAndNoProblem)
{
    auto library = openChosen();
    QDir().mkpath(screenshots());
    QDir().mkpath(recordings());
    QDir().mkpath(chosenRoot + "/Unrelated/deeper");
    library->reload();
    EXPECT_TRUE(library->projects().isEmpty());
    EXPECT_TRUE(library->interrupted().isEmpty());
    EXPECT_EQ(library->problem(), std::nullopt);
}

// A little of everything, scanned into the right lists in date order.
TEST_F(LibraryTest, ScansEveryKindOfCaptureIntoOrderedLists)
{
    QDir().mkpath(chosenRoot);
    const CaptureProject shotFolder = makeProject("Shot folder", "image", day(5));
    writeProject(screenshots() + "/" + idString(shotFolder.id), shotFolder);

    const CaptureProject named = makeProject("Named", "video", day(7));
    writeProject(recordings() + "/Named.kelvoranrecording", named);

    const CaptureProject inRoot = makeProject("In root", "video", day(2));
    writeProject(chosenRoot + "/Whatever.kelvoranrecording", inRoot);

    CaptureProject bareId = makeProject("Bare id", "video", day(4));
    writeProject(recordings() + "/" + idString(bareId.id), bareId);
    QDir().mkpath(recordings() + "/Bare id.kelvoranrecording"); // the name is taken

    const CaptureProject cutOff = makeProject("Cut off", "video", day(6));
    writeProject(recordings() + "/Cut off.kelvoranrecording", cutOff, "recording-in-progress.json");
    const CaptureProject cutOffEarlier = makeProject("Cut off earlier", "video", day(1));
    writeProject(recordings() + "/" + idString(cutOffEarlier.id), cutOffEarlier, "recording-in-progress.json");

    const CaptureProject finishedBoth = makeProject("Finished with both", "video", day(3));
    writeProject(recordings() + "/Both.kelvoranrecording", finishedBoth);
    writeProject(recordings() + "/Both.kelvoranrecording", finishedBoth, "recording-in-progress.json");

    writeFile(screenshots() + "/Loose.png", pngBytes(30, 20));
    writeFile(screenshots() + "/Caps.JPEG", QByteArray());
    {
        QImage jpeg(12, 9, QImage::Format_RGB32);
        jpeg.fill(Qt::red);
        jpeg.save(screenshots() + "/Caps.JPEG", "jpeg");
    }
    writeFile(screenshots() + "/Anim.gif", readFile(screenshots() + "/Loose.png"));
    writeFile(screenshots() + "/Scan.tiff", readFile(screenshots() + "/Loose.png"));
    writeFile(screenshots() + "/Broken.png", "not an image");
    writeFile(screenshots() + "/.hidden.png", pngBytes(4, 4));
    QDir().mkpath(chosenRoot + "/.Trash-like");
    QDir().mkpath(recordings() + "/Empty.kelvoranrecording");

    auto library = openChosen();
    EXPECT_EQ(library->problem(), std::nullopt);

    // Loose images carry the time of the scan, so they come first.
    const QStringList projects = names(library->projects());
    ASSERT_EQ(projects.size(), 8) << projects.join(", ").toStdString();
    EXPECT_EQ(QSet<QString>(projects.begin(), projects.begin() + 3), (QSet<QString>{"Loose", "Caps", ".hidden"}));
    EXPECT_EQ(projects.mid(3), (QStringList{"Named", "Shot folder", "Bare id", "Finished with both", "In root"}));
    EXPECT_EQ(names(library->interrupted()), (QStringList{"Cut off", "Cut off earlier"}));

    // Recordings still named after their id get their package name; the taken name is skipped.
    EXPECT_EQ(library->locations().value(bareId.id), recordings() + "/Bare id (2).kelvoranrecording");
    EXPECT_TRUE(QFileInfo::exists(recordings() + "/Bare id (2).kelvoranrecording/project.json"));
    EXPECT_FALSE(QFileInfo::exists(recordings() + "/" + idString(bareId.id)));
    EXPECT_EQ(library->locations().value(cutOffEarlier.id), recordings() + "/Cut off earlier.kelvoranrecording");
    EXPECT_EQ(library->locations().value(inRoot.id), chosenRoot + "/Whatever.kelvoranrecording");

    for (const CaptureProject& p : library->projects()) {
        if (p.name == "Loose") {
            EXPECT_EQ(p.kind, "image");
            EXPECT_EQ(p.width, 30);
            EXPECT_EQ(p.height, 20);
            EXPECT_EQ(p.savedImagePath, screenshots() + "/Loose.png");
            EXPECT_EQ(p.image, "Loose.png");
        }
    }
}

TEST_F(LibraryTest, LooseImagesBecomeRecordsAndKeepTheirIdentity)
{
    writeFile(screenshots() + "/Dropped.png", pngBytes(7, 5));
    auto library = openChosen();
    ASSERT_EQ(library->projects().size(), 1);
    const CaptureProject first = library->projects().first();
    ASSERT_EQ(storedRecords(chosenRoot).size(), 1);

    library->reload();
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_EQ(library->projects().first().id, first.id);
    EXPECT_EQ(library->projects().first().date, first.date);

    // A record whose file went away is dropped and written back without it.
    QFile::remove(screenshots() + "/Dropped.png");
    library->reload();
    EXPECT_TRUE(library->projects().isEmpty());
    EXPECT_TRUE(storedRecords(chosenRoot).isEmpty());
}

TEST_F(LibraryTest, InTheFallbackFolderRecordingsKeepTheirIdName)
{
    CaptureProject bareId = makeProject("Bare", "video", day(1));
    writeProject(fallback + "/Recordings/" + idString(bareId.id), bareId);
    auto library = open(std::nullopt);
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_EQ(library->locations().value(bareId.id), fallback + "/Recordings/" + idString(bareId.id));
    EXPECT_TRUE(QFileInfo::exists(fallback + "/Recordings/" + idString(bareId.id)));
}

TEST_F(LibraryTest, UnreadableProjectsAreCountedAndTheirFilesKept)
{
    QDir().mkpath(chosenRoot);
    const CaptureProject good = makeProject("Good", "image", day(2));
    writeProject(screenshots() + "/" + idString(good.id), good);

    struct Case {
        const char* what;
        std::function<void()> make;
        QString kept; // a file the scan must leave as it was
    };
    const CaptureProject renamed = makeProject("Renamed by hand", "image", day(3));
    const CaptureProject copy = good; // same id in a second folder
    QByteArray broken = Json::encode(makeProject("Broken", "video", day(1)), Json::Pretty);
    broken.replace("\"favorite\"", "\"favourite\"");
    const Case cases[] = {
        {"bad json", [&] { writeFile(recordings() + "/Broken.kelvoranrecording/project.json", broken); },
         recordings() + "/Broken.kelvoranrecording/project.json"},
        {"truncated", [&] { writeFile(recordings() + "/Cut.kelvoranrecording/project.json", "{\"version\": 1, "); },
         recordings() + "/Cut.kelvoranrecording/project.json"},
        {"screenshot folder renamed", [&] { writeProject(screenshots() + "/My shot", renamed); },
         screenshots() + "/My shot/project.json"},
        {"second copy of an id", [&] { writeProject(chosenRoot + "/" + idString(copy.id), copy); },
         chosenRoot + "/" + idString(copy.id) + "/project.json"},
        {"project file is a folder", [&] { QDir().mkpath(recordings() + "/Odd.kelvoranrecording/project.json"); },
         recordings() + "/Odd.kelvoranrecording/project.json"},
        {"project file is a pipe",
         [&] {
             QDir().mkpath(recordings() + "/Pipe.kelvoranrecording");
             ASSERT_EQ(::mkfifo(QFile::encodeName(recordings() + "/Pipe.kelvoranrecording/project.json"), 0644), 0);
         },
         recordings() + "/Pipe.kelvoranrecording"},
        {"valid but larger than any project",
         [&] {
             CaptureProject huge = makeProject("Huge", "video", day(1));
             huge.name = QString(ProjectFile::maximumSize, 'h');
             writeProject(recordings() + "/Huge.kelvoranrecording", huge);
         },
         recordings() + "/Huge.kelvoranrecording/project.json"},
        {"a picture no recording has",
         [&] {
             CaptureProject wide = makeProject("Wide", "video", day(1));
             wide.width = 40000;
             wide.height = 40000;
             writeProject(recordings() + "/Wide.kelvoranrecording", wide);
         },
         recordings() + "/Wide.kelvoranrecording/project.json"},
        {"a length no recording has",
         [&] {
             CaptureProject endless = makeProject("Endless", "video", day(1));
             endless.duration = 1e300;
             writeProject(recordings() + "/Endless.kelvoranrecording", endless);
         },
         recordings() + "/Endless.kelvoranrecording/project.json"},
    };
    int expected = 0;
    for (const Case& c : cases) {
        c.make();
        ++expected;
        const QByteArray before = readFile(c.kept);
        auto library = openChosen();
        EXPECT_EQ(library->problem(),
                  QString::number(expected)
                      + " project(s) could not be opened. Their original files are still in the library.")
            << c.what;
        EXPECT_EQ(names(library->projects()), QStringList{"Good"}) << c.what;
        EXPECT_TRUE(QFileInfo::exists(c.kept)) << c.what;
        EXPECT_EQ(readFile(c.kept), before) << c.what;
    }
}

TEST_F(LibraryTest, CheckpointsOfOtherCapturesAreSkippedQuietly)
{
    QDir().mkpath(chosenRoot);
    writeProject(recordings() + "/Shot.kelvoranrecording", makeProject("Shot", "image", day(1)),
                 "recording-in-progress.json");
    writeProject(recordings() + "/Wrong name", makeProject("Video", "video", day(1)), "recording-in-progress.json");
    auto library = openChosen();
    EXPECT_TRUE(library->interrupted().isEmpty());
    EXPECT_TRUE(library->projects().isEmpty());
    EXPECT_EQ(library->problem(), std::nullopt);

    // One that is there but cannot be read is a failure.
    QDir().mkpath(recordings() + "/Locked.kelvoranrecording/recording-in-progress.json");
    library->reload();
    EXPECT_EQ(library->problem(), oneFailure);
}

// A checkpoint that says nothing usable still marks its package as a recording cut short:
// it is listed for salvage as the screen alone from 0, named after the package. One whose
// track names leave the package is listed as it says: the salvage skips those tracks.
TEST_F(LibraryTest, APackageWhoseCheckpointDoesNotDecodeIsListedAsInterrupted)
{
    CaptureProject outside = makeProject("Outside", "video", day(1));
    outside.screen = MediaFile{"../screen.mov", 0};
    CaptureProject absolute = makeProject("Absolute", "video", day(1));
    absolute.screen = MediaFile{"/etc/passwd", 0};
    QByteArray loud = Json::encode(makeProject("Loud", "video", day(1)), Json::Compact);
    loud.replace("\"microphoneVolume\":1", "\"microphoneVolume\":1e308");
    ASSERT_TRUE(loud.contains("1e308"));
    const struct {
        QString package;
        QByteArray checkpoint;
    } cases[] = {
        {"Empty", ""},
        {"Garbage", "\x89PNG not a record at all"},
        {"Half", "{\"version\":1,\"id\":"},
        {"Outside", Json::encode(outside, Json::Compact)},
        {"Absolute", Json::encode(absolute, Json::Compact)},
        {"Loud", loud},
    };
    QStringList expected;
    for (const auto& c : cases) {
        writeFile(recordings() + "/" + c.package + ".kelvoranrecording/recording-in-progress.json", c.checkpoint);
        expected.append(c.package);
    }
    auto library = openChosen();
    EXPECT_EQ(library->problem(), std::nullopt);
    EXPECT_TRUE(library->projects().isEmpty());
    QStringList listed = names(library->interrupted());
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    for (const CaptureProject& project : library->interrupted()) {
        SCOPED_TRACE(project.name.toStdString());
        EXPECT_TRUE(project.isVideo());
        ASSERT_TRUE(project.screen);
        const QHash<QString, QString> named{{"Outside", "../screen.mov"}, {"Absolute", "/etc/passwd"}};
        EXPECT_EQ(project.screen->name, named.value(project.name, "screen.mov"));
        EXPECT_EQ(project.screen->offset, 0);
        EXPECT_FALSE(project.camera || project.microphone || project.systemAudio);
        EXPECT_EQ(library->folder(project), recordings() + "/" + project.name + ".kelvoranrecording");
    }
    EXPECT_EQ(library->interrupted().size(), 6);
    // The same capture at the next scan.
    const QList<CaptureProject> first = library->interrupted();
    library->reload();
    ASSERT_EQ(library->interrupted().size(), first.size());
    for (qsizetype i = 0; i < first.size(); ++i)
        EXPECT_EQ(library->interrupted()[i].id, first[i].id);

    // A package still named by its id keeps that id and gets its package name.
    const QUuid id = QUuid::createUuid();
    writeFile(recordings() + "/" + idString(id) + "/recording-in-progress.json", "");
    library->reload();
    const auto it = std::find_if(library->interrupted().begin(), library->interrupted().end(),
                                 [&](const CaptureProject& p) { return p.id == id; });
    ASSERT_NE(it, library->interrupted().end());
    EXPECT_TRUE(it->name.startsWith("Recording ")) << it->name.toStdString();
    EXPECT_TRUE(library->folder(*it).endsWith(".kelvoranrecording")) << library->folder(*it).toStdString();
}

TEST_F(LibraryTest, CraftedPackagesCannotReachOutsideTheirFolder)
{
    QDir().mkpath(chosenRoot);
    const QString outside = tmp.filePath("outside.png");
    writeFile(outside, pngBytes(4, 4));

    // Paths that belong to screenshot records are ignored in a package.
    CaptureProject pointing = makeProject("Pointing", "video", day(2));
    pointing.savedImagePath = outside;
    pointing.savedImageBookmark = Bookmark::create(outside);
    writeProject(recordings() + "/Pointing.kelvoranrecording", pointing);

    auto library = openChosen();
    ASSERT_EQ(library->projects().size(), 1);
    const CaptureProject listed = library->projects().first();
    EXPECT_FALSE(listed.savedImagePath);
    EXPECT_FALSE(listed.savedImageBookmark);
    EXPECT_EQ(library->folder(listed), recordings() + "/Pointing.kelvoranrecording");
    EXPECT_EQ(library->fileURL("screen.mov", listed), recordings() + "/Pointing.kelvoranrecording/screen.mov");
    EXPECT_TRUE(storedRecords(chosenRoot).isEmpty());

    // Names that leave the folder make the project unreadable.
    struct Case {
        const char* what;
        std::function<void(CaptureProject&)> craft;
    } cases[] = {
        {"image ..", [](CaptureProject& p) { p.image = ".."; }},
        {"image path", [](CaptureProject& p) { p.image = "../../outside.png"; }},
        {"screen path",
         [](CaptureProject& p) {
             p.screen = MediaFile{"/etc/passwd", 0};
         }},
        {"camera empty",
         [](CaptureProject& p) {
             p.camera = MediaFile{"", 0};
         }},
        {"microphone dot",
         [](CaptureProject& p) {
             p.microphone = MediaFile{".", 0};
         }},
        {"system audio NUL",
         [](CaptureProject& p) {
             p.systemAudio = MediaFile{QString("a") + QChar(u'\0') + "b", 0};
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        CaptureProject crafted = makeProject(QString("Crafted %1").arg(++n), "video", day(1));
        c.craft(crafted);
        writeProject(recordings() + QString("/Crafted %1.kelvoranrecording").arg(n), crafted);
        library->reload();
        EXPECT_EQ(library->problem(),
                  QString::number(n) + " project(s) could not be opened. Their original files are still in the library.")
            << c.what;
        EXPECT_EQ(library->projects().size(), 1) << c.what;
    }
    // Links are never followed, neither as folders nor as project files.
    const CaptureProject elsewhere = makeProject("Elsewhere", "video", day(1));
    writeProject(tmp.filePath("elsewhere/E.kelvoranrecording"), elsewhere);
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere/E.kelvoranrecording"), recordings() + "/E.kelvoranrecording"));
    QDir().mkpath(recordings() + "/F.kelvoranrecording");
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere/E.kelvoranrecording/project.json"),
                            recordings() + "/F.kelvoranrecording/project.json"));
    library->reload();
    EXPECT_EQ(library->projects().size(), 1);
    EXPECT_FALSE(library->locations().contains(elsewhere.id));
}

// Names that are not UTF-8 cannot be shown; those of captures are counted, other files and
// folders are none of the library's business.
TEST_F(LibraryTest, NamesThatAreNotUtf8AreCountedWhenTheyAreCaptures)
{
    QDir().mkpath(recordings());
    QDir().mkpath(screenshots());
    const CaptureProject good = makeProject("Good", "video", day(1));
    writeProject(recordings() + "/Good.kelvoranrecording", good);
    const QByteArray root = QFile::encodeName(chosenRoot);
    const QByteArray package = QFile::encodeName(recordings()) + "/Bad \xff\xfe name.kelvoranrecording";
    ASSERT_EQ(::mkdir(package.constData(), 0755), 0);
    // QFile would store these names as UTF-8; the bytes must reach the disk as they are.
    const auto writeRaw = [](const QByteArray& path, const QByteArray& bytes) {
        FILE* file = std::fopen(path.constData(), "wb");
        ASSERT_NE(file, nullptr) << path.constData();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
        std::fclose(file);
    };
    writeRaw(package + "/project.json", Json::encode(makeProject("Bad", "video", day(2)), Json::Pretty));
    writeRaw(QFile::encodeName(screenshots()) + "/Shot \xff.png", pngBytes(2, 2));
    // Not captures:
    writeRaw(root + "/notes \xff.txt", "notes");
    writeRaw(QFile::encodeName(screenshots()) + "/notes \xff.txt", "notes");
    ASSERT_EQ(::mkdir((root + "/Folder \xfe").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((QFile::encodeName(recordings()) + "/Empty \xfe.kelvoranrecording").constData(), 0755), 0);
    auto library = openChosen();
    EXPECT_EQ(library->problem(), "2 project(s) could not be opened. Their original files are still in the library.");
    EXPECT_EQ(names(library->projects()), QStringList{"Good"});
}

// Whatever lies in the screenshots folder, the scan opens only regular files, reads only
// the header of images, and lists what is plainly a picture.
TEST_F(LibraryTest, LooseFilesThatAreNoPicturesAreLeftAlone)
{
    QDir().mkpath(screenshots());
    writeFile(screenshots() + "/Real.png", pngBytes(37, 21));
    ASSERT_EQ(::mkfifo(QFile::encodeName(screenshots() + "/Pipe.png").constData(), 0644), 0);
    writeFile(screenshots() + "/Empty.png", "");
    writeFile(screenshots() + "/Text.jpg", "not a picture at all");
    QByteArray cut = pngBytes(300, 200);
    cut.chop(20); // the header is whole, the pixels are not
    writeFile(screenshots() + "/Cut.png", cut);
    auto library = openChosen();
    EXPECT_EQ(library->problem(), std::nullopt);
    QStringList listed = names(library->projects());
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Cut", "Real"}));
    for (const CaptureProject& p : library->projects()) {
        if (p.name == "Real")
            EXPECT_EQ(p.size(), QSizeF(37, 21));
        else
            EXPECT_EQ(p.size(), QSizeF(300, 200));
    }
    EXPECT_EQ(library->thumbnail(makeProject("Pipe", "image", day(1))), std::nullopt);
}

// A package folder the scan may not enter is a project that could not be read; another
// such folder is not a project at all. Root reads every folder, so the check runs in a
// child process that gives up that right.
TEST_F(LibraryTest, APackageThatCannotBeEnteredIsCounted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeProject(recordings() + "/Locked.kelvoranrecording", makeProject("Locked", "video", day(1)));
    writeProject(recordings() + "/Open.kelvoranrecording", makeProject("Open", "video", day(2)));
    QDir().mkpath(chosenRoot + "/Private");
    const auto lock = [](const QString& folder, mode_t mode) { ::chmod(QFile::encodeName(folder).constData(), mode); };
    const auto scan = [&] {
        dropFileAccessOverride();
        lock(recordings() + "/Locked.kelvoranrecording", 0);
        lock(chosenRoot + "/Private", 0);
        auto library = openChosen();
        const bool counted = library->problem() == oneFailure && names(library->projects()) == QStringList{"Open"};
        lock(recordings() + "/Locked.kelvoranrecording", 0755);
        lock(chosenRoot + "/Private", 0755);
        std::fprintf(stderr, "%s", qPrintable(library->problem().value_or("no problem")));
        std::_Exit(counted ? 0 : 1);
    };
    EXPECT_EXIT(scan(), testing::ExitedWithCode(0), "");
}

TEST_F(LibraryTest, ScreenshotRecords)
{
    QDir().mkpath(chosenRoot);
    const QString desktop = tmp.filePath("Desktop");
    writeFile(desktop + "/saved.png", pngBytes(6, 6));
    writeFile(desktop + "/moved.png", pngBytes(6, 6));

    CaptureProject saved = makeProject("saved", "image", day(4));
    saved.savedImagePath = desktop + "/saved.png";
    saved.image = "saved.png";
    saved.favorite = true;
    CaptureProject moved = makeProject("moved", "image", day(3));
    moved.savedImagePath = desktop + "/old-place.png"; // gone; the bookmark knows better
    moved.savedImageBookmark = Bookmark::create(desktop + "/moved.png");
    CaptureProject gone = makeProject("gone", "image", day(2));
    gone.savedImagePath = desktop + "/gone.png";
    CaptureProject notAnImage = makeProject("video record", "video", day(1));
    notAnImage.savedImagePath = desktop + "/saved.png";
    QJsonObject future = Json::toValue(saved).toObject();
    future.insert("kind", "image");
    future.insert("edits", "written by a newer version");

    QJsonArray records{Json::toValue(saved), Json::toValue(moved), Json::toValue(gone), Json::toValue(notAnImage),
                       future};
    defaults.setJson(Library::recordsKey(chosenRoot), records);
    defaults.setJson(Library::recordsKey(tmp.filePath("other")), QJsonArray{Json::toValue(gone)});

    auto library = openChosen();
    EXPECT_EQ(names(library->projects()), (QStringList{"saved", "moved"}));
    EXPECT_TRUE(library->projects().first().favorite);
    EXPECT_EQ(library->projects().at(1).savedImagePath, desktop + "/moved.png");
    EXPECT_EQ(library->problem(), std::nullopt);

    const QJsonArray rewritten = storedRecords(chosenRoot);
    ASSERT_EQ(rewritten.size(), 3); // the two listed, and the one this version cannot read
    EXPECT_EQ(Json::fromValue<CaptureProject>(rewritten.at(1)).savedImagePath, desktop + "/moved.png");
    EXPECT_EQ(rewritten.at(2).toObject(), future);
    EXPECT_EQ(storedRecords(tmp.filePath("other")).size(), 1); // other folders' records untouched

    // Records that are not a list at all count as none.
    defaults.setString(Library::recordsKey(chosenRoot), "garbage");
    library->reload();
    EXPECT_TRUE(library->projects().isEmpty());
}

} // namespace

namespace {

using namespace LibraryFixture;

TEST_F(LibraryTest, AFolderThatCannotBeListedFailsTheScanAndKeepsTheLists)
{
    const CaptureProject recording = makeProject("Kept", "video", day(1));
    writeProject(recordings() + "/Kept.kelvoranrecording", recording);
    auto library = openChosen();
    ASSERT_EQ(library->projects().size(), 1);
    QDir(screenshots()).removeRecursively();
    writeFile(screenshots(), "a file where the folder should be");
    EXPECT_FALSE(messageOf([&] { library->reload(); }).isEmpty());
    EXPECT_EQ(names(library->projects()), QStringList{"Kept"});
    EXPECT_TRUE(library->locations().isEmpty());
}

TEST_F(LibraryTest, RecordsSurviveARestartInTheSettingsFile)
{
    const QString settingsFile = tmp.filePath("config/Kelvoran.conf");
    const QString desktop = tmp.filePath("My Desktop");
    QDir().mkpath(desktop);
    QUuid id;
    {
        SettingsDefaults settings(settingsFile);
        Library library(chosenRoot, settings, fallback);
        id = library.addScreenshot(pngBytes(4, 3), desktop + "/Saved.png", makeProject("x", "image", day(1))).id;
        settings.sync();
    }
    SettingsDefaults settings(settingsFile);
    Library library(chosenRoot, settings, fallback);
    ASSERT_EQ(library.projects().size(), 1);
    EXPECT_EQ(library.projects().first().id, id);
    EXPECT_EQ(library.projects().first().savedImagePath, desktop + "/Saved.png");
}

} // namespace
