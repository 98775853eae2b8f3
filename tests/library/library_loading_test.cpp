#include "library_fixture.h"

#include <QCoreApplication>
#include <QSet>
#include <QEventLoop>
#include <QTimer>

namespace {

using namespace LibraryFixture;

class LoadingTest : public LibraryTest {
protected:
    // Three screenshots with records, a recording package and a loose image.
    void fill()
    {
        auto library = openChosen();
        for (int i = 1; i <= 3; ++i)
            library->addScreenshot(pngBytes(4, 3), library->newScreenshotURL(QString("Shot %1").arg(i)),
                                   makeProject("x", "image", day(i)));
        writeProject(recordings() + "/Talk.kelvoranrecording", makeProject("Talk", "video", day(4)));
        writeFile(screenshots() + "/Loose.png", pngBytes(6, 5));
        library->reload(); // records the loose image too
    }

    std::unique_ptr<Library> openLater(const QString& root)
    {
        return std::make_unique<Library>(root, defaults, fallback, nullptr, Library::Loading::inBackground);
    }

    // Runs the event loop until the background load has been delivered.
    static bool waitUntilLoaded(Library& library)
    {
        QEventLoop loop;
        QObject::connect(&library, &Library::loaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (library.loading())
            loop.exec();
        return !library.loading();
    }

    static int* tally(Library& library, void (Library::*signal)())
    {
        auto* counter = new int(0);
        QObject::connect(&library, signal, &library, [counter] { ++*counter; });
        QObject::connect(&library, &QObject::destroyed, [counter] { delete counter; });
        return counter;
    }

    static QSet<QUuid> ids(const QList<CaptureProject>& projects)
    {
        QSet<QUuid> out;
        for (const CaptureProject& project : projects)
            out.insert(project.id);
        return out;
    }
};

TEST_F(LoadingTest, TheBackgroundLoadArrivesAsAnImmediateOneWould)
{
    fill();
    const auto immediate = openChosen();
    ASSERT_EQ(immediate->projects().size(), 5);

    const auto library = openLater(chosenRoot);
    EXPECT_TRUE(library->projects().isEmpty());
    const int* changed = tally(*library, &Library::projectsChanged);
    library->loadInBackground();
    EXPECT_TRUE(library->loading());
    ASSERT_TRUE(waitUntilLoaded(*library));
    EXPECT_EQ(*changed, 1);
    EXPECT_EQ(names(library->projects()), names(immediate->projects()));
    EXPECT_EQ(library->locations(), immediate->locations());
    EXPECT_EQ(library->problem(), std::nullopt);
}

// Whatever needs the lists during the load waits for it: nothing is lost or listed twice.
TEST_F(LoadingTest, ChangesDuringTheLoadKeepEveryRecordOnce)
{
    fill();
    const QJsonArray before = storedRecords(chosenRoot);
    ASSERT_EQ(before.size(), 4);

    const std::vector<std::function<void(Library&)>> changes = {
        [&](Library& library) {
            library.addScreenshot(pngBytes(7, 2), library.newScreenshotURL(QString("During")),
                                  makeProject("x", "image", day(9)));
        },
        [&](Library& library) {
            // An existing record saved again, as the editor does.
            CaptureProject known = Json::fromValue<CaptureProject>(before.first());
            known.name = "Renamed";
            library.save(known);
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonArray stored = storedRecords(chosenRoot);
        const qsizetype count = openChosen()->projects().size();
        const qsizetype added = i == 0 ? 1 : 0;
        const auto library = openLater(chosenRoot);
        const int* loaded = tally(*library, &Library::loaded);
        library->loadInBackground();
        changes[i](*library);
        EXPECT_EQ(*loaded, 1);
        QCoreApplication::processEvents(); // the load's own delivery comes late and finds it taken
        EXPECT_EQ(*loaded, 1);

        EXPECT_EQ(library->projects().size(), count + added);
        EXPECT_EQ(ids(library->projects()).size(), library->projects().size());
        EXPECT_EQ(storedRecords(chosenRoot).size(), stored.size() + added);
        // What was saved is what a later launch finds.
        EXPECT_EQ(ids(openChosen()->projects()), ids(library->projects()));
    }
}

TEST_F(LoadingTest, AFolderThatCannotBeReadInTheBackgroundIsAProblem)
{
    QDir().mkpath(chosenRoot);
    writeFile(screenshots(), "a file where the folder should be");
    const auto library = openLater(chosenRoot);
    library->loadInBackground();
    ASSERT_TRUE(waitUntilLoaded(*library));
    EXPECT_TRUE(library->problem().has_value());
    EXPECT_TRUE(library->projects().isEmpty());
}

} // namespace
