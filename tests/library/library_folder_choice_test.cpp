#include "library_fixture.h"

#include "library/capture_folder_asker.h"
#include "platform/settings_defaults.h"

#include <QDirIterator>
#include <QScopeGuard>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <thread>

namespace {

using namespace LibraryFixture;

// Answers the folder questions as a test tells it to, and remembers what was asked.
class ScriptedAsker final : public CaptureFolderAsker {
public:
    bool chooseNow = true;
    std::optional<QString> folder;
    int asked = 0;
    int chooserOpened = 0;
    QString startedIn;
    // Runs while a question is on screen, as a request arriving during its modal loop would.
    std::function<void()> whileAsking;

    bool askToChooseNow() override
    {
        ++asked;
        if (whileAsking)
            whileAsking();
        return chooseNow;
    }
    std::optional<QString> chooseFolder(const QString& startFolder) override
    {
        ++chooserOpened;
        startedIn = startFolder;
        if (whileAsking)
            whileAsking();
        return folder;
    }
};

class FolderChoiceTest : public LibraryTest {
protected:
    ScriptedAsker asker;
    QString oldRoot = tmp.filePath("Old/Kelvoran");
    QString newParent = tmp.filePath("New");
    QString newRoot = tmp.filePath("New/Kelvoran");

    std::unique_ptr<Library> openOld()
    {
        auto library = open(oldRoot);
        library->setFolderAsker(&asker);
        return library;
    }

    // A library with screenshots (as files and as a folder), recordings, an interrupted one,
    // favourites and a screenshot saved outside the folder.
    void fillOld()
    {
        CaptureProject shotFolder = makeProject("Shot folder", "image", day(5));
        shotFolder.favorite = true;
        writeProject(oldRoot + "/Screenshots/" + idString(shotFolder.id), shotFolder);
        writeFile(oldRoot + "/Screenshots/" + idString(shotFolder.id) + "/thumbnail.png", pngBytes(3, 3));

        CaptureProject talk = makeProject("Talk", "video", day(6));
        talk.screen = MediaFile{"screen.mov", 0};
        writeProject(oldRoot + "/Recordings/Talk.kelvoranrecording", talk);
        writeFile(oldRoot + "/Recordings/Talk.kelvoranrecording/screen.mov", QByteArray(1500000, 't'));

        CaptureProject inRoot = makeProject("Root package", "video", day(2));
        writeProject(oldRoot + "/Root package.kelvoranrecording", inRoot);

        writeProject(oldRoot + "/Recordings/Cut.kelvoranrecording", makeProject("Cut", "video", day(1)),
                     "recording-in-progress.json");
        writeFile(oldRoot + "/Screenshots/Dropped.png", pngBytes(5, 4, qRgb(1, 2, 3)));
    }
};

TEST_F(FolderChoiceTest, ChosenFolderGetsAKelvoranFolderOnce)
{
    auto library = openOld();
    asker.folder = newParent;
    ASSERT_TRUE(library->chooseCaptureFolder());
    EXPECT_EQ(asker.startedIn, oldRoot);
    EXPECT_EQ(library->root(), newRoot);
    EXPECT_TRUE(library->locationChosen());
    EXPECT_EQ(defaults.string(Library::bookmarkKey), newRoot);
    EXPECT_TRUE(QFileInfo(newRoot + "/Screenshots").isDir());
    EXPECT_TRUE(QFileInfo(newRoot + "/Recordings").isDir());

    // The same parent again, or the Kelvoran folder itself, lead to the same place.
    for (const QString& pick : {newParent, newRoot}) {
        asker.folder = pick;
        ASSERT_TRUE(library->chooseCaptureFolder());
        EXPECT_EQ(library->root(), newRoot);
        EXPECT_FALSE(QFileInfo::exists(newRoot + "/Kelvoran"));
    }
}

TEST_F(FolderChoiceTest, ARequestDuringTheQuestionAsksNothingMore)
{
    auto fresh = open(std::nullopt);
    fresh->setFolderAsker(&asker);
    asker.folder = newParent;
    QList<bool> answers;
    asker.whileAsking = [&] {
        answers << fresh->ensureCaptureFolder() << fresh->promptForCaptureFolder() << fresh->chooseCaptureFolder();
    };
    ASSERT_TRUE(fresh->promptForCaptureFolder());
    EXPECT_EQ(asker.asked, 1);
    EXPECT_EQ(asker.chooserOpened, 1);
    EXPECT_EQ(answers, QList<bool>({false, false, false, false, false, false}));
    EXPECT_EQ(fresh->root(), newRoot) << "the first question's answer still counts";

    // Once answered, the questions can be asked again.
    asker.whileAsking = {};
    asker.folder = tmp.filePath("Other");
    EXPECT_TRUE(fresh->chooseCaptureFolder());
    EXPECT_EQ(asker.chooserOpened, 2);
}

TEST_F(FolderChoiceTest, CancellingChangesNothing)
{
    auto library = openOld();
    asker.folder.reset();
    EXPECT_FALSE(library->chooseCaptureFolder());
    EXPECT_EQ(library->root(), oldRoot);
    EXPECT_FALSE(defaults.contains(Library::bookmarkKey));

    auto fresh = open(std::nullopt);
    fresh->setFolderAsker(&asker);
    EXPECT_FALSE(fresh->chooseCaptureFolder());
    EXPECT_EQ(asker.chooserOpened, 2);
    EXPECT_FALSE(fresh->locationChosen());
}

// HOME and XDG_CONFIG_HOME for one scope, as a user's session sets them.
class OwnHome {
public:
    explicit OwnHome(const QString& home)
    {
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    }
    ~OwnHome()
    {
        qputenv("HOME", home_);
        if (config_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config_);
    }

private:
    QByteArray home_ = qgetenv("HOME");
    QByteArray config_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? qgetenv("XDG_CONFIG_HOME") : QByteArray();
};

TEST_F(FolderChoiceTest, TheFirstChoiceStartsInTheDesktopsDocumentsFolderOrTheHome)
{
    struct Case {
        const char* name;
        QStringList folders;      // made inside the home
        const char* documentsDir; // XDG_DOCUMENTS_DIR in user-dirs.dirs, or none
        const char* expected;     // inside the home; "" is the home itself
    };
    const Case cases[] = {
        {"no documents folder", {}, nullptr, ""},
        {"Documents", {"Documents"}, nullptr, "Documents"},
        {"a documents folder of another name", {"Documents", "Dokumente"}, "$HOME/Dokumente", "Dokumente"},
        {"a named documents folder that is missing", {"Documents"}, "$HOME/Dokumente", ""},
        {"a documents file that is no folder", {}, "$HOME/notes.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir homeDir;
        ASSERT_TRUE(homeDir.isValid());
        const QString home = QDir(homeDir.path()).canonicalPath();
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir(home).mkpath(folder));
        ASSERT_TRUE(QDir(home).mkpath(".config"));
        QFile notes(home + "/notes.txt");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.close();
        if (c.documentsDir) {
            QFile dirs(home + "/.config/user-dirs.dirs");
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write(QByteArray("XDG_DOCUMENTS_DIR=\"") + c.documentsDir + "\"\n");
        }
        const OwnHome own(home);

        auto fresh = open(std::nullopt);
        fresh->setFolderAsker(&asker);
        asker.folder.reset();
        EXPECT_FALSE(fresh->chooseCaptureFolder());
        const QString expected = QString(c.expected).isEmpty() ? home : home + "/" + c.expected;
        EXPECT_EQ(asker.startedIn.toStdString(), expected.toStdString());
    }
}

TEST_F(FolderChoiceTest, ThePromptAsksOnlyWithoutAChosenFolder)
{
    auto fresh = open(std::nullopt);
    fresh->setFolderAsker(&asker);
    asker.chooseNow = false;
    EXPECT_FALSE(fresh->ensureCaptureFolder());
    EXPECT_EQ(asker.asked, 1);
    EXPECT_FALSE(fresh->locationChosen());

    asker.chooseNow = true;
    asker.folder = newParent;
    EXPECT_TRUE(fresh->ensureCaptureFolder());
    EXPECT_EQ(asker.asked, 2);
    EXPECT_TRUE(fresh->locationChosen());
    EXPECT_TRUE(fresh->ensureCaptureFolder());
    EXPECT_EQ(asker.asked, 2);

    // A chosen folder that went away is reported, not asked about.
    QDir(newRoot).removeRecursively();
    EXPECT_FALSE(fresh->ensureCaptureFolder());
    EXPECT_EQ(fresh->problem(), "Your capture folder is unavailable. Reconnect its disk or choose a folder in Settings.");
}

TEST_F(FolderChoiceTest, HiddenAndContainerLocationsAreRefusedBeforeAnythingIsMade)
{
    auto library = openOld();
    const QString message = "Choose a visible folder outside the app container, such as Documents.";
    for (const QString& pick : {tmp.filePath("Users/ann/Library/Containers/x"), fallback, fallback + "/deeper"}) {
        asker.folder = pick;
        EXPECT_FALSE(library->chooseCaptureFolder()) << pick.toStdString();
        EXPECT_EQ(library->problem(), message) << pick.toStdString();
        EXPECT_EQ(library->root(), oldRoot);
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("Users")));
    EXPECT_FALSE(QFileInfo::exists(fallback + "/Kelvoran"));
    EXPECT_FALSE(defaults.contains(Library::bookmarkKey));
}

TEST_F(FolderChoiceTest, NestedFoldersAreRefused)
{
    fillOld();
    auto library = openOld();
    const QString message = "Choose a separate capture folder, outside the current library.";
    // Inside the current library.
    asker.folder = oldRoot + "/Screenshots";
    EXPECT_FALSE(library->chooseCaptureFolder());
    EXPECT_EQ(library->problem(), message);
    EXPECT_EQ(library->root(), oldRoot);
    EXPECT_FALSE(QFileInfo::exists(oldRoot + "/Screenshots/Kelvoran/Recordings"));
    // Around it, also when reached through a link.
    EXPECT_EQ(messageOf([&] { library->moveLibrary(tmp.filePath("Old")); }), message);
    ASSERT_TRUE(QFile::link(tmp.filePath("Old"), tmp.filePath("Alias")));
    EXPECT_EQ(messageOf([&] { library->moveLibrary(tmp.filePath("Alias")); }), message);
    EXPECT_EQ(messageOf([&] { library->moveLibrary(tmp.filePath("Alias/Kelvoran/Recordings/x")); }), message);
}

TEST_F(FolderChoiceTest, MovingCarriesEveryCaptureAndLosesNothing)
{
    fillOld();
    auto library = openOld();
    // A screenshot saved outside the folder, with its record.
    CaptureProject outside = makeProject("Outside", "image", day(4));
    writeFile(tmp.filePath("Desktop/Outside.png"), pngBytes(6, 2));
    library->addScreenshot(pngBytes(6, 2), tmp.filePath("Desktop/Outside.png"), outside);
    CaptureProject favourite = library->projects().first();
    favourite.favorite = true;
    library->save(favourite);
    library->reload();

    const auto oldFiles = snapshot(oldRoot);
    const QList<CaptureProject> beforeProjects = library->projects();
    const QList<CaptureProject> beforeInterrupted = library->interrupted();
    ASSERT_EQ(beforeProjects.size(), 5);
    ASSERT_EQ(beforeInterrupted.size(), 1);

    asker.folder = newParent;
    ASSERT_TRUE(library->chooseCaptureFolder()) << library->problem().value_or("").toStdString();
    EXPECT_EQ(library->problem(), std::nullopt);
    EXPECT_EQ(snapshot(oldRoot), oldFiles); // the old folder keeps every file

    ASSERT_EQ(library->projects().size(), beforeProjects.size());
    for (qsizetype i = 0; i < beforeProjects.size(); ++i) {
        const CaptureProject& was = beforeProjects[i];
        const CaptureProject& now = library->projects()[i];
        SCOPED_TRACE(was.name.toStdString());
        EXPECT_EQ(now.id, was.id);
        EXPECT_EQ(now.name, was.name);
        EXPECT_EQ(now.date, was.date);
        EXPECT_EQ(now.favorite, was.favorite);
        EXPECT_EQ(now.kind, was.kind);
        if (was.savedImagePath) {
            ASSERT_TRUE(now.savedImagePath);
            EXPECT_EQ(*now.savedImagePath, newRoot + "/Screenshots/" + QFileInfo(*was.savedImagePath).fileName());
            EXPECT_EQ(readFile(*now.savedImagePath), readFile(*was.savedImagePath));
        } else {
            EXPECT_TRUE(library->folder(now).startsWith(newRoot + "/"));
        }
    }
    ASSERT_EQ(library->interrupted().size(), 1);
    EXPECT_EQ(library->interrupted().first().id, beforeInterrupted.first().id);

    const auto newFiles = snapshot(newRoot);
    EXPECT_EQ(newFiles.value("/Recordings/Talk.kelvoranrecording/screen.mov"),
              oldFiles.value("/Recordings/Talk.kelvoranrecording/screen.mov"));
    EXPECT_TRUE(newFiles.contains("/Recordings/Root package.kelvoranrecording/project.json"));
    EXPECT_TRUE(newFiles.contains("/Recordings/Cut.kelvoranrecording/recording-in-progress.json"));
    EXPECT_EQ(newFiles.value("/Screenshots/Outside.png"), pngBytes(6, 2));
    for (const QString& path : newFiles.keys())
        EXPECT_FALSE(path.contains("/.copy-")) << path.toStdString();
}

// A move or an import killed half-way leaves its temporary copies; the next move cleans the
// folder it moves into, and the next launch the library it opens. Names that only look
// alike are the user's and stay.
TEST_F(FolderChoiceTest, LeftoversOfCutShortCopiesAreRemovedOnTheNextMoveAndLaunch)
{
    const auto leave = [](const QString& root) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        writeFile(root + "/Screenshots/.copy-" + id, pngBytes(4, 4));
        writeFile(root + "/Recordings/.copy-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                      + "/screen.mov",
                  QByteArray(300000, 's'));
        writeFile(root + "/Recordings/.import-" + id + "/project.json", "{}");
        writeFile(root + "/Recordings/.copy-notes/keep.txt", "mine");
        writeFile(root + "/Screenshots/.copy-" + id + "-old", "mine");
    };
    const QStringList kept{"/Recordings/.copy-notes/keep.txt"};
    const auto hidden = [](const QString& root) {
        QStringList found;
        for (const QString& path : snapshot(root).keys())
            if (path.contains("/.copy-") || path.contains("/.import-"))
                found.append(path);
        return found;
    };

    fillOld();
    leave(newRoot);
    auto library = openOld();
    asker.folder = newParent;
    ASSERT_TRUE(library->chooseCaptureFolder()) << library->problem().value_or("").toStdString();
    QStringList afterMove = hidden(newRoot);
    ASSERT_EQ(afterMove.size(), 2) << afterMove.join(", ").toStdString();
    EXPECT_EQ(afterMove.first(), kept.first());
    EXPECT_TRUE(afterMove.last().endsWith("-old"));
    EXPECT_EQ(library->projects().size(), 4);

    leave(oldRoot);
    const auto relaunched = open(oldRoot);
    const QStringList afterLaunch = hidden(oldRoot);
    ASSERT_EQ(afterLaunch.size(), 2) << afterLaunch.join(", ").toStdString();
    EXPECT_EQ(afterLaunch.first(), kept.first());
    EXPECT_EQ(relaunched->problem(), std::nullopt);
}

// A move killed midway leaves its partial copy in the folder it was moving into, and the
// library stays on the old folder; no move can finish that copy any more, so the next start
// removes it. The rest of that folder stays as it was.
TEST_F(FolderChoiceTest, AMoveKilledMidwayLeavesNothingAfterTheNextStart)
{
    // The move runs in a process of its own, started afresh: the test runs again there up to
    // this point, and takes this run's folders from the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* baseVariable = "KELVORAN_KILLED_MOVE_FOLDER";
    if (!qEnvironmentVariableIsSet(baseVariable))
        qputenv(baseVariable, QFile::encodeName(tmp.path()));
    const auto unset = qScopeGuard([baseVariable] { qunsetenv(baseVariable); });
    fillOld();
    // Large enough that the copy is still under way when the kill comes.
    writeFile(oldRoot + "/Recordings/Talk.kelvoranrecording/camera.mov", QByteArray(64 * 1024 * 1024, 'c'));
    ASSERT_TRUE(QDir().mkpath(newRoot + "/Recordings"));
    writeFile(newRoot + "/notes.txt", "mine");
    const QString settingsFile = tmp.filePath("config/Kelvoran.ini");
    asker.folder = newParent;

    EXPECT_EXIT(
        {
            const QDir base(qEnvironmentVariable(baseVariable));
            ScriptedAsker choice;
            choice.folder = base.filePath("New");
            SettingsDefaults settings(base.filePath("config/Kelvoran.ini"));
            Library library(base.filePath("Old/Kelvoran"), settings, base.filePath("share/Kelvoran/Library"));
            library.setFolderAsker(&choice);
            // Killed the moment the first copy's folder appears, as a user's kill might.
            const int watch = ::inotify_init1(IN_CLOEXEC);
            ::inotify_add_watch(watch, QFile::encodeName(base.filePath("New/Kelvoran/Recordings")).constData(),
                                IN_CREATE);
            std::thread killer([watch] {
                char event[4096];
                if (::read(watch, event, sizeof event) > 0)
                    ::kill(::getpid(), SIGKILL);
            });
            library.chooseCaptureFolder();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");

    const auto partial = [&] {
        return QDir(newRoot + "/Recordings").entryList({".copy-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    ASSERT_EQ(partial().size(), 1) << "the kill left no partial copy";

    SettingsDefaults settings(settingsFile);
    const auto relaunched = std::make_unique<Library>(oldRoot, settings, fallback);
    EXPECT_EQ(partial(), QStringList{});
    EXPECT_EQ(QDir(newRoot).entryList({".kelvoran-write-check-*"}, QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_EQ(readFile(newRoot + "/notes.txt"), "mine");
    EXPECT_FALSE(settings.contains(Library::moveTargetKey));
    EXPECT_EQ(relaunched->root(), oldRoot);
    EXPECT_EQ(relaunched->projects().size(), 4);
    EXPECT_EQ(relaunched->problem(), std::nullopt);

    // A later move into the same folder is whole.
    relaunched->setFolderAsker(&asker);
    ASSERT_TRUE(relaunched->chooseCaptureFolder()) << relaunched->problem().value_or("").toStdString();
    EXPECT_EQ(partial(), QStringList{});
    EXPECT_EQ(readFile(newRoot + "/Recordings/Talk.kelvoranrecording/camera.mov").size(), 64 * 1024 * 1024);
}

// A write check cut short leaves its empty probe in the capture folder: the next start
// removes it. Files that only look alike are the user's.
TEST_F(FolderChoiceTest, ProbesOfCutShortWriteChecksGoAtTheNextStart)
{
    const QString probe = oldRoot + "/.kelvoran-write-check-" + idString(QUuid::createUuid());
    writeFile(probe, "");
    writeFile(oldRoot + "/.kelvoran-write-check-notes", "mine");
    writeFile(oldRoot + "/Screenshots/keep.kelvoran-write-check-" + idString(QUuid::createUuid()), "mine");
    const auto library = openOld();
    EXPECT_FALSE(QFileInfo::exists(probe));
    EXPECT_EQ(readFile(oldRoot + "/.kelvoran-write-check-notes"), "mine");
    EXPECT_EQ(QDir(oldRoot + "/Screenshots").entryList(QDir::Files).size(), 1);
}

TEST_F(FolderChoiceTest, ChoosingTheCurrentFolderAgainCopiesNothingAndRescans)
{
    fillOld();
    auto library = openOld();
    const auto files = snapshot(oldRoot);
    writeFile(oldRoot + "/Screenshots/Later.png", pngBytes(2, 2));
    asker.folder = oldRoot;
    ASSERT_TRUE(library->chooseCaptureFolder());
    EXPECT_EQ(defaults.string(Library::bookmarkKey), oldRoot);
    EXPECT_TRUE(names(library->projects()).contains("Later"));
    auto now = snapshot(oldRoot);
    now.remove("/Screenshots/Later.png");
    EXPECT_EQ(now, files);
}

TEST_F(FolderChoiceTest, TheSameFolderThroughALinkKeepsItsScreenshots)
{
    fillOld();
    auto library = openOld();
    QMap<QString, QUuid> before;
    for (const CaptureProject& p : library->projects())
        before.insert(p.name, p.id);
    ASSERT_TRUE(QFile::link(tmp.filePath("Old"), tmp.filePath("Alias")));
    asker.folder = tmp.filePath("Alias");
    ASSERT_TRUE(library->chooseCaptureFolder());
    EXPECT_EQ(library->root(), tmp.filePath("Alias/Kelvoran"));
    QMap<QString, QUuid> after;
    for (const CaptureProject& p : library->projects())
        after.insert(p.name, p.id);
    EXPECT_EQ(after, before);
}

TEST_F(FolderChoiceTest, AnImageOfTheSameNameStopsTheMoveOnTheOldFolder)
{
    fillOld();
    auto library = openOld();
    writeFile(newRoot + "/Screenshots/Dropped.png", "a different picture");
    asker.folder = newParent;
    EXPECT_FALSE(library->chooseCaptureFolder());
    EXPECT_EQ(library->problem(), "An image with this name already exists. Choose a different folder.");
    EXPECT_EQ(library->root(), oldRoot);
    EXPECT_FALSE(defaults.contains(Library::bookmarkKey));
    EXPECT_EQ(readFile(newRoot + "/Screenshots/Dropped.png"), "a different picture");
    EXPECT_EQ(library->projects().size(), 4);

    // A pipe under that name is not waited on.
    QFile::remove(newRoot + "/Screenshots/Dropped.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(newRoot + "/Screenshots/Dropped.png").constData(), 0644), 0);
    EXPECT_FALSE(library->chooseCaptureFolder());
    EXPECT_EQ(library->root(), oldRoot);
    QFile::remove(newRoot + "/Screenshots/Dropped.png");

    // The same bytes are taken as already there.
    writeFile(newRoot + "/Screenshots/Dropped.png", readFile(oldRoot + "/Screenshots/Dropped.png"));
    ASSERT_TRUE(library->chooseCaptureFolder()) << library->problem().value_or("").toStdString();
    EXPECT_EQ(library->root(), newRoot);
}

TEST_F(FolderChoiceTest, ExistingRecordingFoldersMustMatchExactly)
{
    fillOld();
    auto library = openOld();
    const QString source = oldRoot + "/Recordings/Talk.kelvoranrecording";
    const QString existing = newRoot + "/Recordings/Talk.kelvoranrecording";
    QDir().mkpath(existing);
    for (const QString& name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + "/" + name, existing + "/" + name);
    EXPECT_NO_THROW(library->moveLibrary(newRoot));

    // One byte off stops the move with the verification's sentence.
    const QString other = tmp.filePath("Other/Kelvoran");
    QDir().mkpath(other + "/Recordings/Talk.kelvoranrecording");
    for (const QString& name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + "/" + name, other + "/Recordings/Talk.kelvoranrecording/" + name);
    writeFile(other + "/Recordings/Talk.kelvoranrecording/screen.mov", "changed");
    EXPECT_EQ(messageOf([&] { library->moveLibrary(other); }),
              "A project copy could not be verified. The original library is unchanged.");
}

TEST_F(FolderChoiceTest, ALinkInsideAProjectStopsTheMove)
{
    fillOld();
    ASSERT_TRUE(QFile::link("/etc/hostname", oldRoot + "/Recordings/Talk.kelvoranrecording/notes"));
    auto library = openOld();
    EXPECT_EQ(messageOf([&] { library->moveLibrary(newRoot); }),
              "A project contains a symbolic link. Copy was stopped to preserve your files.");
    EXPECT_FALSE(QFileInfo::exists(newRoot + "/Recordings/Talk.kelvoranrecording"));
    EXPECT_TRUE(QDir(newRoot + "/Recordings").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A screenshot file replaced by a pipe after the scan stops the move instead of stalling it.
TEST_F(FolderChoiceTest, APipeInPlaceOfAScreenshotStopsTheMove)
{
    auto library = openOld();
    const QString outside = tmp.filePath("Desktop/Outside.png");
    QDir().mkpath(QFileInfo(outside).path());
    library->addScreenshot(pngBytes(6, 2), outside, makeProject("Outside", "image", day(4)));
    QFile::remove(outside);
    ASSERT_EQ(::mkfifo(QFile::encodeName(outside).constData(), 0644), 0);
    EXPECT_EQ(messageOf([&] { library->moveLibrary(newRoot); }),
              QString("“%1” is not a regular file and cannot be copied.").arg(outside));
    EXPECT_TRUE(
        QDir(newRoot + "/Screenshots").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
