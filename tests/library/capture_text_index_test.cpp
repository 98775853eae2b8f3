#include "library/capture_text_index.h"

#include "library_fixture.h"
#include "support/held_text_recognizer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace LibraryFixture;

namespace {

constexpr auto permissionBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QString result(int indexed, int unreadable)
{
    return QStringLiteral("%1 screenshots indexed locally. %2 could not be read.").arg(indexed).arg(unreadable);
}

Markup arrow()
{
    Markup mark;
    mark.tool = MarkupTool::arrow;
    mark.points = {QPointF(0.1, 0.1), QPointF(0.8, 0.8)};
    return mark;
}

class TextIndexTest : public LibraryTest {
protected:
    HeldTextRecognizer reader;
    QString storage = tmp.filePath("data/Kelvoran/Search/text-index.json");
    std::unique_ptr<Library> library = openChosen();
    QStringList statuses;
    int days = 0;

    // An index whose file has been read.
    std::unique_ptr<CaptureTextIndex> makeIndex()
    {
        auto index = std::make_unique<CaptureTextIndex>(reader, storage);
        QObject::connect(index.get(), &CaptureTextIndex::statusChanged, index.get(),
                         [this, i = index.get()] { statuses.append(i->status()); });
        QDeadlineTimer deadline(10000);
        while (index->loading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_FALSE(index->loading()) << "the index file was never read";
        return index;
    }

    // A screenshot saved into the library, newest first like every new one.
    CaptureProject addShot(const QString& name, QRgb color = qRgb(10, 120, 200))
    {
        return library->addScreenshot(pngBytes(40, 20, color), library->newScreenshotURL(name),
                                      makeProject(name, "image", day(++days)));
    }

    void addRecording(const QString& name, const std::optional<QList<VideoCaption>>& captions = std::nullopt)
    {
        CaptureProject recording = makeProject(name, "video", day(20));
        recording.edits.captions = captions;
        writeProject(recordings() + "/" + name + ".kelvoranrecording", recording);
        library->reload();
    }

    static bool finish(CaptureTextIndex& index, int limitMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (index.busy() && clock.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return !index.busy();
    }

    // An index after a finished run that read the screenshots, newest first, as `texts`.
    std::unique_ptr<CaptureTextIndex> indexedAs(const QStringList& texts)
    {
        auto index = makeIndex();
        index->update(*library);
        for (const QString& text : texts) {
            EXPECT_TRUE(reader.waitFor());
            if (reader.waiting() > 0)
                reader.answer(text);
        }
        EXPECT_TRUE(finish(*index));
        return index;
    }

    CaptureTextIndex::Entries onDisk() const { return Json::decode<CaptureTextIndex::Entries>(readFile(storage)); }

    const CaptureProject& current(const QUuid& id) const
    {
        for (const CaptureProject& project : library->projects()) {
            if (project.id == id)
                return project;
        }
        throw std::logic_error("no such capture");
    }
};

TEST_F(TextIndexTest, ARunWithNoScreenshotsSavesAnEmptyOwnerOnlyIndex)
{
    for (const bool withRecording : {false, true}) {
        SCOPED_TRACE(withRecording);
        if (withRecording)
            addRecording("Only a recording");
        auto index = makeIndex();
        index->update(*library);
        ASSERT_TRUE(finish(*index));
        EXPECT_EQ(index->status(), result(0, 0));
        EXPECT_FALSE(index->task());
        EXPECT_EQ(readFile(storage), "{}");
        EXPECT_EQ(QFileInfo(storage).permissions() & permissionBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(QFileInfo(QFileInfo(storage).path()).permissions() & permissionBits,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(reader.images.size(), 0);
    }
}

TEST_F(TextIndexTest, ARunReadsEachScreenshotOnceAndTheNextRunReadsNothing)
{
    const CaptureProject older = addShot("Older", qRgb(200, 0, 0));
    const CaptureProject newer = addShot("Newer", qRgb(0, 200, 0));
    auto index = makeIndex();
    index->update(*library);
    index->update(*library); // ignored while busy
    ASSERT_TRUE(reader.waitFor());
    EXPECT_TRUE(index->busy());
    EXPECT_EQ(reader.images.first().pixel(5, 5), qRgb(0, 200, 0)); // newest first
    reader.answer("Invoice total");
    ASSERT_TRUE(reader.waitFor());
    reader.answer("");
    ASSERT_TRUE(finish(*index));
    EXPECT_EQ(reader.images.size(), 2);
    const QStringList progress = {"Indexing screenshot 1…", "Indexing screenshot 2…", result(2, 0)};
    EXPECT_EQ(statuses, progress);

    const CaptureTextIndex::Entries expected = {
        {idString(newer.id), {CaptureTextIndex::signature(newer, *library), "Invoice total"}},
        {idString(older.id), {CaptureTextIndex::signature(older, *library), ""}},
    };
    EXPECT_EQ(index->entries(), expected);
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(makeIndex()->entries(), expected);

    statuses.clear();
    index->update(*library);
    ASSERT_TRUE(finish(*index));
    EXPECT_EQ(reader.images.size(), 2);
    EXPECT_EQ(statuses, progress);
}

TEST_F(TextIndexTest, UnreadableScreenshotsAreCountedAndTheRunGoesOn)
{
    const CaptureProject readable = addShot("Readable");
    const CaptureProject failing = addShot("Failing");
    const CaptureProject missing = addShot("Missing");
    const QString before = CaptureTextIndex::signature(missing, *library);
    ASSERT_TRUE(QFile::remove(*missing.savedImagePath));
    // A missing file still signs, from its path alone.
    const QString after = CaptureTextIndex::signature(missing, *library);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(after).hasMatch()) << after.toStdString();
    EXPECT_NE(after, before);

    auto index = makeIndex();
    index->update(*library);
    ASSERT_TRUE(reader.waitFor());
    reader.fail();
    ASSERT_TRUE(reader.waitFor());
    reader.answer("Readable words");
    ASSERT_TRUE(finish(*index));
    EXPECT_EQ(index->status(), result(1, 2));
    EXPECT_EQ(index->entries().keys(), QStringList{idString(readable.id)});
    EXPECT_FALSE(index->entries().contains(idString(failing.id)));
}

TEST_F(TextIndexTest, CancellingDuringARecognitionDropsThatTextAndSavesTheRest)
{
    const CaptureProject third = addShot("Third");
    const CaptureProject second = addShot("Second");
    const CaptureProject first = addShot("First");
    auto index = makeIndex();
    index->update(*library);
    ASSERT_TRUE(reader.waitFor());
    reader.answer("first words");
    ASSERT_TRUE(reader.waitFor());
    index->cancel();
    EXPECT_TRUE(index->busy());
    reader.answer("second words");
    ASSERT_TRUE(finish(*index));
    EXPECT_EQ(reader.images.size(), 2);
    EXPECT_EQ(index->status(), result(1, 0));
    EXPECT_EQ(index->entries().keys(), QStringList{idString(first.id)});
    EXPECT_EQ(onDisk(), index->entries());
    EXPECT_FALSE(index->task());
}

// A reader of several pictures at once gets that many, never more; each text goes to the
// screenshot it was read from, whatever the order of the answers' pictures, also around one
// that cannot be read; a cancel drops every reading under way.
TEST_F(TextIndexTest, AReaderOfSeveralPicturesGetsThatManyAtOnce)
{
    reader.atOnce = 3;
    QList<CaptureProject> shots;
    for (int i = 0; i < 5; ++i)
        shots.append(addShot(QStringLiteral("Shot %1").arg(i), qRgb(40 * i, 0, 0)));
    const auto textOf = [](const QImage& image) { return QStringLiteral("red %1").arg(qRed(image.pixel(5, 5))); };
    auto index = makeIndex();
    index->update(*library);
    ASSERT_TRUE(reader.waitFor(3));
    int answered = 0;
    int mostWaiting = 0;
    while (answered < 5) {
        ASSERT_TRUE(reader.waitFor());
        mostWaiting = std::max(mostWaiting, reader.waiting());
        if (answered == 1)
            reader.fail();
        else
            reader.answer(textOf(reader.images[answered]));
        ++answered;
    }
    ASSERT_TRUE(finish(*index));
    EXPECT_EQ(mostWaiting, 3);
    EXPECT_EQ(reader.images.size(), 5);
    EXPECT_EQ(index->status(), result(4, 1));
    for (int i = 0; i < 5; ++i) {
        const QString key = idString(shots[i].id);
        const int red = 40 * i;
        if (reader.images[1].pixel(5, 5) == qRgb(red, 0, 0))
            EXPECT_FALSE(index->entries().contains(key));
        else
            EXPECT_EQ(index->entries().value(key).text, QStringLiteral("red %1").arg(red));
    }

    // Cancelled with three under way after the first answer: only that one is kept.
    QDir(screenshots()).removeRecursively();
    library->reload();
    for (int i = 0; i < 4; ++i)
        addShot(QStringLiteral("Again %1").arg(i), qRgb(0, 40 * i, 0));
    // The run stores in the library's order, so the first screenshot's answer frees a place.
    const CaptureProject& first = library->projects().first();
    const int green = 40 * first.name.mid(QStringLiteral("Again ").size()).toInt();
    index->update(*library);
    ASSERT_TRUE(reader.waitFor(3));
    ASSERT_TRUE(reader.answerPicture([green](const QImage& image) { return image.pixel(5, 5) == qRgb(0, green, 0); },
                                     "kept"));
    ASSERT_TRUE(reader.waitFor(3)); // the fourth has come: the first is stored
    index->cancel();
    while (reader.waiting() > 0)
        reader.answer("dropped");
    ASSERT_TRUE(finish(*index));
    EXPECT_EQ(index->status(), result(1, 0));
    EXPECT_EQ(index->entries().size(), 1);
    EXPECT_EQ(index->entries().first().text, "kept");
    EXPECT_EQ(onDisk(), index->entries());
}

TEST_F(TextIndexTest, AScreenshotChangedOrRemovedDuringItsRecognitionIsDropped)
{
    enum class Change { edited, removed };
    for (const Change change : {Change::edited, Change::removed}) {
        SCOPED_TRACE(int(change));
        QDir(screenshots()).removeRecursively();
        library->reload();
        const CaptureProject kept = addShot("Kept");
        const CaptureProject shot = addShot("Changing");
        // An older entry for the changing one, which its removal must take along.
        auto index = indexedAs({"old text", "kept text"});

        CaptureProject edited = current(shot.id);
        edited.annotations.append(arrow());
        library->update(edited);
        index->update(*library);
        ASSERT_TRUE(reader.waitFor());
        if (change == Change::edited) {
            edited.crop = QRectF(0, 0, 0.5, 0.5);
            library->update(edited);
        } else {
            QFile::remove(*shot.savedImagePath);
            library->reload();
        }
        reader.answer("new text");
        ASSERT_TRUE(finish(*index));
        EXPECT_EQ(index->status(), result(1, 0)); // the dropped one is in neither count
        if (change == Change::edited)
            EXPECT_EQ(index->entries().value(idString(shot.id)).text, "old text");
        else
            EXPECT_EQ(index->entries().keys(), QStringList{idString(kept.id)});
        EXPECT_EQ(onDisk(), index->entries());
    }
}

TEST_F(TextIndexTest, ClearWaitsForNoRunAndRemovesTheFile)
{
    addShot("Shot");
    auto index = makeIndex();
    index->update(*library);
    ASSERT_TRUE(reader.waitFor());
    const QStringList before = statuses;
    index->clear();
    EXPECT_EQ(statuses, before);
    reader.answer("text");
    ASSERT_TRUE(finish(*index));
    ASSERT_EQ(index->entries().size(), 1);

    index->clear();
    EXPECT_TRUE(index->entries().isEmpty());
    EXPECT_FALSE(QFile::exists(storage));
    EXPECT_EQ(index->status(), "Local text index cleared.");
    index->clear(); // no file: still cleared
    EXPECT_EQ(index->status(), "Local text index cleared.");

    // A file that cannot be removed (here a folder in its place) keeps its place.
    writeFile(storage + "/inside", "x");
    index->clear();
    EXPECT_EQ(index->status(), "The index could not be removed from disk.");
    EXPECT_TRUE(QFileInfo(storage).isDir());
}

TEST_F(TextIndexTest, RenamingOrFavouritingKeepsTheTextAndDrawingChangesDropIt)
{
    const CaptureProject shot = addShot("Quarterly");
    auto index = indexedAs({"Revenue Forecast"});
    const QString key = idString(shot.id);

    CaptureProject renamed = current(shot.id);
    renamed.name = "Renamed";
    renamed.favorite = true;
    library->update(renamed);
    index->prune(std::nullopt, *library);
    EXPECT_TRUE(index->entries().contains(key));
    EXPECT_TRUE(index->matches(current(shot.id), *library, "forecast"));

    // A prune that removes nothing leaves the file alone.
    writeFile(storage, "left alone");
    index->prune(std::nullopt, *library);
    EXPECT_EQ(readFile(storage), "left alone");

    const std::vector<std::function<void(CaptureProject&)>> drawn = {
        [](CaptureProject& p) { p.annotations.append(arrow()); },
        [](CaptureProject& p) { p.crop = QRectF(0.1, 0.1, 0.5, 0.5); },
        [](CaptureProject& p) { p.branding = CaptureBranding(); },
    };
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        CaptureProject changed = current(shot.id);
        drawn[i](changed);
        EXPECT_NE(CaptureTextIndex::signature(changed, *library),
                  CaptureTextIndex::signature(current(shot.id), *library));
        EXPECT_FALSE(index->matches(changed, *library, "forecast"));
    }

    CaptureProject marked = current(shot.id);
    marked.annotations.append(arrow());
    library->update(marked);
    index->prune(std::nullopt, *library);
    EXPECT_TRUE(index->entries().isEmpty());
    EXPECT_EQ(readFile(storage), "{}");
}

TEST_F(TextIndexTest, ReplacingTheImageFileStopsTheMatchAtOnce)
{
    const CaptureProject shot = addShot("Shot");
    auto index = indexedAs({"Deployment Pipeline"});
    ASSERT_TRUE(index->matches(shot, *library, "pipeline"));

    writeFile(*shot.savedImagePath, pngBytes(41, 20));
    EXPECT_FALSE(index->matches(shot, *library, "pipeline"));
    index->prune(QList<CaptureProject>{shot}, *library);
    EXPECT_TRUE(index->entries().isEmpty());
}

TEST_F(TextIndexTest, PruneDropsCapturesMissingFromTheGivenList)
{
    const CaptureProject a = addShot("A");
    const CaptureProject b = addShot("B");
    auto index = indexedAs({"b words", "a words"});
    statuses.clear();

    index->prune(QList<CaptureProject>{b, b}, *library);
    EXPECT_EQ(index->entries().keys(), QStringList{idString(b.id)});
    EXPECT_EQ(onDisk(), index->entries());
    EXPECT_TRUE(statuses.isEmpty());

    // Without its folder the file cannot be written; the memory is pruned all the same.
    QDir(QFileInfo(storage).path()).removeRecursively();
    index->prune(QList<CaptureProject>{}, *library);
    EXPECT_TRUE(index->entries().isEmpty());
    EXPECT_EQ(index->status(), "The outdated text index could not be updated on disk. Clear the index and try again.");
}

TEST_F(TextIndexTest, MatchingByNameTextAndCaptionsIgnoresCase)
{
    const CaptureProject unindexed = addShot("Budget Review");
    const CaptureProject shot = addShot("Plain");
    addRecording("Standup Call",
                 QList<VideoCaption>{VideoCaption(0, 1, "Welcome everyone"), VideoCaption(1, 2, "Sprint Demo today")});
    addRecording("Silent");
    auto index = indexedAs({"Straße Überweisung ACCOUNT number", ""});

    auto find = [&](const QString& name) -> const CaptureProject& {
        for (const CaptureProject& p : library->projects()) {
            if (p.name == name)
                return p;
        }
        throw std::logic_error("missing");
    };
    const CaptureProject& plain = find(shot.name);
    const CaptureProject& budget = find(unindexed.name);
    struct Case {
        const CaptureProject* project;
        QString query;
        bool found;
    };
    const QList<Case> cases = {
        {&budget, "budget", true}, // by name; its text is empty
        {&budget, "number", false},
        {&plain, "account", true}, // by text, lower case
        {&plain, "ACCOUNT NUM", true},
        {&plain, "überweisung", true},
        {&plain, "invoice", false},
        {&plain, "", false},
        {&find("Standup Call"), "standup", true},
        {&find("Standup Call"), "sprint demo", true},
        {&find("Standup Call"), "account", false},
        {&find("Silent"), "demo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project->name.toStdString() + " / " + c.query.toStdString());
        EXPECT_EQ(index->matches(*c.project, *library, c.query), c.found);
    }
}

TEST_F(TextIndexTest, ABrokenIndexFileReadsAsEmptyAndIsReplacedByTheNextRun)
{
    const CaptureProject shot = addShot("Shot");
    const QList<QByteArray> broken = {
        "not json at all",
        "[]",
        R"({"ABC": {"signature": "00"}})", // lacks "text"
        R"({"ABC": {"signature": "00", "text": 5}})",
        QByteArray("{\"ABC\": {\"signature\": \"0", 20),
    };
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        writeFile(storage, bytes);
        EXPECT_TRUE(makeIndex()->entries().isEmpty());
        EXPECT_EQ(readFile(storage), bytes);
        indexedAs({"fresh"});
        EXPECT_EQ(makeIndex()->entries().value(idString(shot.id)).text, "fresh");
        QFile::remove(storage);
    }
}

// A pipe or a device where the index should be is never waited on, nor read.
TEST_F(TextIndexTest, AnIndexThatIsNoRegularFileDoesNotHoldUpTheStart)
{
    const CaptureProject shot = addShot("Shot");
    QDir().mkpath(QFileInfo(storage).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(storage).constData(), 0600), 0);
    // Should the index wait for a writer, one comes after a while, and the test fails.
    std::atomic<bool> made = false;
    std::atomic<bool> unblocked = false;
    std::thread writer([&] {
        QDeadlineTimer deadline(20000);
        while (!made && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int fd = made ? -1 : ::open(QFile::encodeName(storage).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            unblocked = true;
            ::close(fd);
        }
    });
    auto index = makeIndex();
    made = true;
    writer.join();
    ASSERT_FALSE(unblocked) << "the index waited for a writer";
    EXPECT_TRUE(index->entries().isEmpty());
    // The next run puts a sound index in its place.
    index.reset();
    indexedAs({"fresh"});
    EXPECT_TRUE(QFileInfo(storage).isFile());
    EXPECT_EQ(makeIndex()->entries().value(idString(shot.id)).text, "fresh");

    // Nor is a link to one followed into it. (A link to a pipe of the test's own: a save
    // through a link to a system device, as root, would replace the device.)
    const QString pipe = tmp.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile::remove(storage);
    ASSERT_TRUE(QFile::link(pipe, storage));
    EXPECT_TRUE(makeIndex()->entries().isEmpty());
    EXPECT_EQ(QFileInfo(storage).symLinkTarget(), pipe);
}

// A file far larger than any index reads as empty, unread, and is kept under another name.
TEST_F(TextIndexTest, AnOversizedIndexIsSetAsideNeverDeleted)
{
    const CaptureProject shot = addShot("Shot");
    constexpr qint64 size = 300 * 1024 * 1024;
    {
        writeFile(storage, "{\"");
        QFile file(storage);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(size)); // sparse: nothing on the disk
    }
    EXPECT_TRUE(makeIndex()->entries().isEmpty());
    const QString aside = QFileInfo(storage).dir().filePath("text-index.too-large.json");
    EXPECT_FALSE(QFileInfo::exists(storage));
    EXPECT_EQ(QFileInfo(aside).size(), size);

    indexedAs({"fresh"});
    EXPECT_EQ(makeIndex()->entries().value(idString(shot.id)).text, "fresh");
    EXPECT_EQ(QFileInfo(aside).size(), size);
}

// What is asked while the file is still being read waits for it: a prune never writes an
// empty index over the file, and a run starts from what the file holds.
TEST_F(TextIndexTest, PrunesAndRunsAskedDuringTheReadActOnTheFile)
{
    const CaptureProject older = addShot("Older", qRgb(200, 0, 0));
    const CaptureProject newer = addShot("Newer", qRgb(0, 200, 0));
    indexedAs({"newer text", "older text"});
    const int read = reader.images.size();

    auto index = std::make_unique<CaptureTextIndex>(reader, storage);
    index->prune(QList<CaptureProject>{current(newer.id)}, *library);
    EXPECT_EQ(onDisk().size(), 2);
    QDeadlineTimer deadline(10000);
    while (index->loading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(index->entries().keys(), QStringList{idString(newer.id)});
    EXPECT_EQ(onDisk().keys(), QStringList{idString(newer.id)});

    auto again = std::make_unique<CaptureTextIndex>(reader, storage);
    again->update(*library);
    EXPECT_TRUE(again->busy());
    ASSERT_TRUE(reader.waitFor()); // the pruned one only
    reader.answer("older again");
    ASSERT_TRUE(finish(*again));
    EXPECT_EQ(reader.images.size(), read + 1);
    EXPECT_EQ(again->status(), result(2, 0));
    EXPECT_EQ(again->entries().value(idString(newer.id)).text, "newer text");
}

TEST_F(TextIndexTest, AnUnsavableIndexStillServesThisSession)
{
    const CaptureProject shot = addShot("Shot");
    writeFile(tmp.filePath("blocked"), "a file where the folder would go");
    storage = tmp.filePath("blocked/Search/text-index.json");
    auto index = indexedAs({"kept in memory"});
    EXPECT_EQ(index->status(), "Search works for this session, but the index could not be saved.");
    EXPECT_TRUE(index->matches(shot, *library, "memory"));
}

TEST_F(TextIndexTest, AnIndexGoneDuringARecognitionIsLeftAlone)
{
    addShot("Shot");
    auto index = makeIndex();
    index->update(*library);
    ASSERT_TRUE(reader.waitFor());
    index.reset();
    reader.answer("late");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(storage));
}

} // namespace
