// The library page: its list of captures, its cards' actions, its empty states and the text
// index row; and the pictures read for the cards.
#include "library/capture_card_actions.h"
#include "library/capture_grid_model.h"
#include "library/capture_text_index.h"
#include "library/library_page_view.h"
#include "library/thumbnail_cache.h"

#include "library_fixture.h"
#include "support/fake_file_manager.h"
#include "support/held_text_recognizer.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>

using namespace LibraryFixture;

namespace {

class LibraryPage : public LibraryTest {
protected:
    OwnDataHome dataHome{tmp.filePath("data")};
    HeldTextRecognizer reader;
    std::unique_ptr<Library> library = openChosen();
    CaptureTextIndex index{reader, tmp.filePath("index.json")};
    int days = 0;

    CaptureProject addShot(const QString& name, QRgb color = qRgb(10, 120, 200))
    {
        return library->addScreenshot(pngBytes(40, 20, color), library->newScreenshotURL(name),
                                      makeProject(name, "image", day(++days)));
    }

    void addRecording(const QString& name, const QString& caption = {})
    {
        CaptureProject recording = makeProject(name, "video", day(25));
        recording.duration = 65;
        if (!caption.isEmpty())
            recording.edits.captions = QList<VideoCaption>{VideoCaption(0, 2, caption)};
        writeProject(recordings() + "/" + name + ".kelvoranrecording", recording);
        library->reload();
    }

    // Indexes the screenshots, newest first, as `texts`.
    void indexAs(const QStringList& texts)
    {
        index.update(*library);
        for (const QString& text : texts) {
            ASSERT_TRUE(reader.waitFor());
            reader.answer(text);
        }
        QElapsedTimer clock;
        clock.start();
        while (index.busy() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(index.busy());
    }

    static QStringList shownNames(const CaptureGridModel& model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.project(row).name);
        return names;
    }

    const CaptureProject& named(const QString& name) const
    {
        for (const CaptureProject& project : library->projects()) {
            if (project.name == name)
                return project;
        }
        throw std::logic_error("no such capture");
    }
};

TEST_F(LibraryPage, SearchMatchesNamesIndexedTextAndCaptionsAsTyped)
{
    addShot("Invoice march");
    addShot("Dashboard");
    addRecording("Demo call", "quarterly numbers");
    indexAs({"Revenue chart", "total  due"}); // newest first: Dashboard, then Invoice march

    CaptureGridModel model(*library, &index);
    struct Case {
        const char* search;
        QStringList shown;
    } cases[] = {
        {"", {"Demo call", "Dashboard", "Invoice march"}},
        {"INVOICE", {"Invoice march"}},                     // case does not matter
        {"revenue", {"Dashboard"}},                         // indexed text
        {"Quarterly", {"Demo call"}},                       // a recording's captions, without indexing
        {" ", {"Demo call", "Dashboard", "Invoice march"}}, // a space is text: names hold one
        {"  ", {"Invoice march"}},                          // two spaces only in the indexed text
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        model.setSearch(c.search);
        EXPECT_EQ(shownNames(model), c.shown) << '"' << c.search << '"';
    }

    // Marked as a favourite, the screenshot keeps its indexed text.
    model.setSearch("revenue");
    CaptureCardActions::toggleFavorite(*library, named("Dashboard"));
    EXPECT_TRUE(named("Dashboard").favorite);
    EXPECT_EQ(shownNames(model), QStringList{"Dashboard"});
}

TEST_F(LibraryPage, FavouritesPageFollowsTheMarksAtOnce)
{
    addShot("One");
    addShot("Two");
    CaptureGridModel model(*library, &index);
    model.setPage("favorites");
    EXPECT_EQ(model.rowCount(), 0);

    CaptureCardActions::toggleFavorite(*library, named("One"));
    EXPECT_EQ(shownNames(model), QStringList{"One"});
    EXPECT_TRUE(model.data(model.index(0), CaptureGridModel::FavoriteRole).toBool());

    model.setPage("library");
    EXPECT_EQ(shownNames(model), QStringList({"Two", "One"}));
}

TEST_F(LibraryPage, ShowingEverythingHoldsNoSecondCopyOfTheRecords)
{
    addShot("One");
    addShot("Two");
    CaptureGridModel model(*library, &index);
    // A large library's records are the bulk of the idle memory: held once, by the library.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(&model.project(0), &library->projects().at(0));

    model.setSearch("one");
    EXPECT_EQ(shownNames(model), QStringList{"One"});
    model.setSearch("");
    addShot("Three");
    EXPECT_EQ(shownNames(model), QStringList({"Three", "Two", "One"}));
    EXPECT_EQ(&model.project(2), &library->projects().at(2));
}

TEST_F(LibraryPage, EmptyStatesAndTheUnfavouritedLastCard)
{
    FakeFileManager files;
    QStringList errors;
    CaptureGridModel model(*library, &index);
    ThumbnailCache thumbnails;
    LibraryPageView view(model, thumbnails, *library, &index, files, [&](const QString& e) { errors.append(e); });
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.emptyTitle(), "A clean slate");

    addShot("Only one");
    EXPECT_FALSE(view.showsEmptyState());
    model.setSearch("no match");
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.emptyTitle(), "A clean slate") << "a search without result looks like an empty library";

    model.setSearch("");
    model.setPage("favorites");
    view.setPage("favorites");
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.emptyTitle(), "Keep the good ones close");

    CaptureCardActions::toggleFavorite(*library, named("Only one"));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(view.menuTexts(0), QStringList({"Remove favorite", "Show in File Manager", "Move to Trash"}));
    view.triggerMenu(0, "Remove favorite");
    EXPECT_EQ(model.rowCount(), 0) << "the card leaves the favourites page at once";
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.emptyTitle(), "Keep the good ones close");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LibraryPage, CardMenuShowsTrashesAndReportsAFailedTrash)
{
    addShot("Shot");
    addRecording("Talk");
    FakeFileManager files;
    QStringList errors;
    CaptureGridModel model(*library, &index);
    ThumbnailCache thumbnails;
    LibraryPageView view(model, thumbnails, *library, &index, files, [&](const QString& e) { errors.append(e); });
    ASSERT_EQ(shownNames(model), QStringList({"Talk", "Shot"}));

    view.triggerMenu(0, "Show in File Manager");
    view.triggerMenu(1, "Show in File Manager");
    ASSERT_EQ(files.shown.size(), 2);
    EXPECT_EQ(files.shown[0], library->folder(named("Talk"))) << "a recording shows its package";
    EXPECT_EQ(files.shown[1], *named("Shot").savedImagePath) << "a screenshot shows its file";

    // Recordings and screenshots both open.
    QList<QUuid> opened;
    QObject::connect(&view, &LibraryPageView::openRequested, [&](const QUuid& id) { opened.append(id); });
    emit view.grid().clicked(model.index(0));
    emit view.grid().clicked(model.index(1));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], named("Talk").id);
    EXPECT_EQ(opened[1], named("Shot").id);

    // A file that cannot go to the Trash stays listed, with the reason told.
    const QString file = *named("Shot").savedImagePath;
    ASSERT_TRUE(QFile::remove(file));
    view.triggerMenu(1, "Move to Trash");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("could not be moved to the Trash")) << errors[0].toStdString();
    EXPECT_EQ(model.rowCount(), 2);

    view.triggerMenu(0, "Move to Trash");
    EXPECT_EQ(shownNames(model), QStringList{"Shot"});
    EXPECT_FALSE(QFileInfo::exists(recordings() + "/Talk.kelvoranrecording"));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("data/Trash/files/Talk.kelvoranrecording")));
}

TEST_F(LibraryPage, BusyIndexSwapsIndexAndClearForCancel)
{
    addShot("Shot");
    FakeFileManager files;
    CaptureGridModel model(*library, &index);
    ThumbnailCache thumbnails;
    LibraryPageView view(model, thumbnails, *library, &index, files, [](const QString&) {});
    auto button = [&](const QString& text) {
        for (QPushButton* b : view.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    auto shown = [&](const QString& text) { return button(text)->isVisibleTo(&view); };
    EXPECT_TRUE(shown("Index screenshot text"));
    EXPECT_TRUE(shown("Clear text index"));
    EXPECT_FALSE(shown("Cancel indexing"));
    EXPECT_FALSE(view.findChild<QProgressBar*>()->isVisibleTo(&view));

    button("Index screenshot text")->click();
    ASSERT_TRUE(index.busy());
    EXPECT_FALSE(shown("Index screenshot text"));
    EXPECT_FALSE(shown("Clear text index"));
    EXPECT_TRUE(shown("Cancel indexing"));
    EXPECT_TRUE(view.findChild<QProgressBar*>()->isVisibleTo(&view));

    ASSERT_TRUE(reader.waitFor());
    button("Cancel indexing")->click();
    reader.answer("text");
    QElapsedTimer clock;
    clock.start();
    while (index.busy() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(index.busy());
    EXPECT_TRUE(shown("Index screenshot text"));
}

TEST_F(LibraryPage, TypingInTheSearchFieldIsReportedAsTyped)
{
    FakeFileManager files;
    CaptureGridModel model(*library, &index);
    ThumbnailCache thumbnails;
    LibraryPageView view(model, thumbnails, *library, &index, files, [](const QString&) {});
    QStringList edited;
    QObject::connect(&view, &LibraryPageView::searchEdited, [&](const QString& text) { edited.append(text); });
    for (const QString& typed : {QString(" "), QString("  "), QString("  A")})
        emit view.searchField().textEdited(typed);
    view.setSearch("set by the window"); // not an edit
    ASSERT_EQ(edited.size(), 3);
    EXPECT_EQ(edited.last(), "  A");
    EXPECT_EQ(view.searchField().placeholderText(), "Search names, text and captions");
}

class Thumbnails : public testing::Test {
protected:
    QTemporaryDir tmp;

    QString picture(const QString& name, QSize size, QRgb color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = tmp.filePath(name);
        EXPECT_TRUE(image.save(path, "png"));
        return path;
    }

    static QImage await(ThumbnailCache& cache, const QUuid& id, const QString& file, QSize box,
                        ThumbnailCache::State* state = nullptr)
    {
        QImage image;
        QElapsedTimer clock;
        clock.start();
        ThumbnailCache::State now = ThumbnailCache::State::loading;
        while ((now = cache.picture(id, file, box, &image)) == ThumbnailCache::State::loading && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (state)
            *state = now;
        return image;
    }
};

TEST_F(Thumbnails, ReadAtTheSizeShownWithinTheMemoryBound)
{
    ThumbnailCache cache(ThumbnailCache::Options{.memoryBytes = 200 * 1024, .workers = 2, .waiting = 8});
    const QString big = picture("big.png", QSize(2000, 1000), qRgb(200, 30, 30));
    const QImage shown = await(cache, QUuid::createUuid(), big, QSize(200, 140));
    EXPECT_EQ(shown.size(), QSize(200, 100)) << "fitted into the box, aspect kept";
    EXPECT_EQ(shown.pixel(100, 50), qRgb(200, 30, 30));

    for (int i = 0; i < 20; ++i)
        await(cache, QUuid::createUuid(), big, QSize(200, 140));
    EXPECT_LE(cache.usedBytes(), 200 * 1024);
}

TEST_F(Thumbnails, MissingFilesAndChangedFiles)
{
    ThumbnailCache cache;
    ThumbnailCache::State state;
    await(cache, QUuid::createUuid(), tmp.filePath("absent.png"), QSize(50, 50), &state);
    EXPECT_EQ(state, ThumbnailCache::State::missing);
    QImage none;
    EXPECT_EQ(cache.picture(QUuid::createUuid(), std::nullopt, QSize(50, 50), &none), ThumbnailCache::State::missing);

    const QUuid id = QUuid::createUuid();
    const QString file = picture("shot.png", QSize(40, 20), qRgb(0, 0, 255));
    EXPECT_EQ(await(cache, id, file, QSize(100, 100)).pixel(1, 1), qRgb(0, 0, 255));
    // The editor saved the screenshot again: its card shows the new picture.
    QThread::msleep(20);
    picture("shot.png", QSize(40, 20), qRgb(0, 255, 0));
    QFile(file).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    EXPECT_EQ(await(cache, id, file, QSize(100, 100)).pixel(1, 1), qRgb(0, 255, 0));
}

} // namespace
