#include "library_fixture.h"

#include "library/capture_folder_asker.h"

namespace {

using namespace LibraryFixture;

const QString unavailable = "Your capture folder is unavailable. Reconnect its disk or choose a folder in Settings.";

TEST_F(LibraryTest, WithoutBookmarkStartsOnTheFallbackFolder)
{
    auto library = open(std::nullopt);
    EXPECT_EQ(library->root(), fallback);
    EXPECT_FALSE(library->locationChosen());
    EXPECT_TRUE(library->projects().isEmpty());
    EXPECT_TRUE(library->interrupted().isEmpty());
    EXPECT_EQ(library->problem(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(fallback)); // nothing is created just by looking
}

TEST_F(LibraryTest, FallbackFolderDefaultsToTheUserDataFolder)
{
    EXPECT_TRUE(Library::defaultLegacyRoot().endsWith("/Kelvoran/Library"));
    EXPECT_TRUE(QDir::isAbsolutePath(Library::defaultLegacyRoot()));
}

TEST_F(LibraryTest, ExplicitRootIsCreatedWithItsParents)
{
    auto library = openChosen();
    EXPECT_TRUE(QFileInfo(chosenRoot).isDir());
    EXPECT_TRUE(library->locationChosen());
    EXPECT_EQ(library->root(), chosenRoot);
    EXPECT_EQ(library->problem(), std::nullopt);
}

TEST_F(LibraryTest, ExplicitRootThatCannotBeCreatedIsAProblem)
{
    writeFile(tmp.filePath("file"), "x");
    auto library = open(tmp.filePath("file/Kelvoran"));
    EXPECT_TRUE(library->locationChosen());
    ASSERT_TRUE(library->problem());
    EXPECT_TRUE(library->projects().isEmpty());
}

TEST_F(LibraryTest, BookmarkedFolderIsUsedAndScanned)
{
    QDir().mkpath(chosenRoot);
    CaptureProject shot = makeProject("Shot", "image", day(3));
    writeProject(screenshots() + "/" + idString(shot.id), shot);
    defaults.setString(Library::bookmarkKey, chosenRoot);

    auto library = open(std::nullopt);
    EXPECT_EQ(library->root(), chosenRoot);
    EXPECT_TRUE(library->locationChosen());
    EXPECT_EQ(library->problem(), std::nullopt);
    EXPECT_EQ(names(library->projects()), QStringList{"Shot"});
}

TEST_F(LibraryTest, UnusableBookmarksLeaveTheLibraryEmptyWithAProblem)
{
    struct Case {
        const char* what;
        QString stored;
        QString expectedRoot;
        QString message; // empty: any sentence
    } cases[] = {
        // /proc exists but takes no new files, whoever runs the test.
        {"read-only folder", "/proc", "/proc", ""},
        {"folder gone", tmp.filePath("gone/Kelvoran"), tmp.filePath("gone/Kelvoran"), unavailable},
        {"not a path", "relative/place", fallback, ""},
    };
    for (const Case& c : cases) {
        defaults.setString(Library::bookmarkKey, c.stored);
        auto library = open(std::nullopt);
        EXPECT_EQ(library->root(), c.expectedRoot) << c.what;
        EXPECT_FALSE(library->locationChosen()) << c.what;
        ASSERT_TRUE(library->problem()) << c.what;
        EXPECT_FALSE(library->problem()->isEmpty()) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(*library->problem(), c.message) << c.what;
        }
        EXPECT_TRUE(library->projects().isEmpty()) << c.what;
        EXPECT_EQ(defaults.string(Library::bookmarkKey), c.stored) << c.what; // kept for a later try
    }
}

TEST_F(LibraryTest, WriteCheckLeavesNoProbeBehind)
{
    QDir().mkpath(chosenRoot);
    Library::checkWritable(chosenRoot);
    EXPECT_TRUE(QDir(chosenRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    writeFile(tmp.filePath("plain"), "x");
    EXPECT_EQ(messageOf([&] { Library::checkWritable(tmp.filePath("plain")); }), unavailable);
    EXPECT_EQ(messageOf([&] { Library::checkWritable(tmp.filePath("missing")); }), unavailable);
    EXPECT_FALSE(messageOf([] { Library::checkWritable("/proc"); }).isEmpty());
}

TEST_F(LibraryTest, SavedBookmarkIsTheAbsolutePath)
{
    auto library = openChosen();
    library->saveBookmark(chosenRoot + "/./");
    EXPECT_EQ(defaults.string(Library::bookmarkKey), chosenRoot);
}

TEST_F(LibraryTest, PublishedValuesSignalTheirChanges)
{
    auto library = openChosen();
    int problems = 0;
    int projects = 0;
    QObject::connect(library.get(), &Library::problemChanged, [&] { ++problems; });
    QObject::connect(library.get(), &Library::projectsChanged, [&] { ++projects; });
    library->setProblem(QString("Something went wrong."));
    library->setProblem(QString("Something went wrong."));
    library->setProblem(std::nullopt);
    EXPECT_EQ(problems, 2);
    library->reload();
    EXPECT_EQ(projects, 1);
    EXPECT_EQ(library->property("locationChosen").toBool(), true);
    EXPECT_EQ(library->property("root").toString(), chosenRoot);
}

} // namespace
