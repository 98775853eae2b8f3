#include "guide_recorder_fixture.h"
#include "guides/guide_file.h"
#include "library/bookmark.h"
#include "support/large_pictures.h"
#include "support/tiny_disk.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString invalidSteps = QStringLiteral("Guide could not be opened. This guide contains invalid steps.");

// Graphemes of several UTF-16 units each.
QString emojis(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("👍🏽");
    return text;
}

class GuideFiles : public GuideRecorderTest {
protected:
    // What an open that fails must leave as it was.
    struct Snapshot {
        StepGuide guide;
        std::optional<QString> destination;
        QList<GuideFileEntry> recent;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const { return {recorder->guide(), recorder->destination(), recorder->recent()}; }
};

TEST_F(GuideFiles, OpensWhatKeepsTheLimitsAndRefusesTheRest)
{
    StepGuide full = GuideFixtures::guideWithSteps(100);
    full.title = emojis(100);
    const QString fullPath = opened(QStringLiteral("Full.kelvguide"), full);
    EXPECT_EQ(recorder->guide().steps.size(), 100);
    EXPECT_EQ(recorder->destination(), fullPath);
    EXPECT_TRUE(recorder->showingEditor());

    opened(QStringLiteral("Empty.kelvguide"), titled(QStringLiteral("Empty"), 0));
    EXPECT_EQ(recorder->guide().title, "Empty");

    const struct {
        const char* name;
        std::function<void(StepGuide&)> change;
    } refused[] = {
        {"101 steps", [](StepGuide& g) { g.steps.append(g.steps.first()); }},
        {"101-grapheme title", [](StepGuide& g) { g.title = emojis(101); }},
        {"501-grapheme instruction", [](StepGuide& g) { g.steps[3].instruction = emojis(501); }},
        {"x of 1.0000001", [](StepGuide& g) { g.steps[4].click.rx() = 1.0000001; }},
        {"bytes that are no image", [](StepGuide& g) { g.steps[5].imagePNG = QByteArray("GIF89a but not really"); }},
    };
    for (const auto& c : refused) {
        StepGuide broken = full;
        c.change(broken);
        const QString at = path(QStringLiteral("Broken.kelvguide"));
        writeGuide(at, broken);
        const Snapshot before = snapshot();
        recorder->open(at);
        EXPECT_EQ(recorder->problem(), invalidSteps) << c.name;
        EXPECT_TRUE(snapshot() == before) << c.name;
    }
}

TEST_F(GuideFiles, RefusesFilesOfTheSizeLimitBeforeReadingThem)
{
    opened(QStringLiteral("Open.kelvguide"), titled(QStringLiteral("Open")));
    const Snapshot before = snapshot();

    // Sparse: no disk space and no time to write.
    const QString large = path(QStringLiteral("Large.kelvguide"));
    writeFile(large, QByteArray());
    ASSERT_EQ(::truncate(QFile::encodeName(large).constData(), 256'000'000), 0);
    recorder->open(large);
    EXPECT_EQ(recorder->problem(), "Guide could not be opened. This guide is too large to open.");
    EXPECT_TRUE(snapshot() == before);

    // One byte less is read, and then fails as the zeros it holds.
    ASSERT_EQ(::truncate(QFile::encodeName(large).constData(), 255'999'999), 0);
    recorder->open(large);
    EXPECT_TRUE(recorder->problem().startsWith("Guide could not be opened. The document cannot be read"))
        << recorder->problem().toStdString();
    EXPECT_TRUE(snapshot() == before);
}

// A guide's text with `count` copies of `step` in its list of steps, under `stepsKey`.
QByteArray guideText(qsizetype count, const QByteArray& step, const QByteArray& stepsKey = "\"steps\"")
{
    QByteArray text = "{\"title\":\"Many\"," + stepsKey + ":[";
    text.reserve(text.size() + count * (step.size() + 1) + 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += step;
    }
    return text + "]}";
}

// The steps are counted before any is decoded: a file of countless steps is refused at the
// 101st, and a step past the hundredth that would not even decode makes no difference.
TEST_F(GuideFiles, StepsPastTheLimitAreRefusedBeforeAnyIsDecoded)
{
    opened(QStringLiteral("Open.kelvguide"), titled(QStringLiteral("Open")));

    // Quotes, brackets and braces inside the texts are no steps.
    const QByteArray step =
        Json::encode(GuideFixtures::step(QStringLiteral("Press \"Save\" ], [ { } \\ then \\\"OK\"")), Json::Compact);
    const QByteArray undecodable = R"({"id":"not a step"})";
    const QByteArray hundred = guideText(100, step);
    const qsizetype listStart = guideText(0, step).size() - 2;
    const struct {
        const char* name;
        QByteArray text;
        bool opens;
    } cases[] = {
        {"100 steps", hundred, true},
        {"101 steps", guideText(101, step), false},
        {"100,000 steps", guideText(100'000, step), false},
        {"a 101st step that would not decode", hundred.chopped(2) + ',' + undecodable + "]}", false},
        {"the key written with an escape", guideText(101, step, "\"st\\u0065ps\""), false},
        {"the key given twice", hundred.chopped(1) + ",\"steps\":[" + guideText(101, step).mid(listStart), false},
        {"steps after a long picture",
         "{\"logoPNG\":\"" + QByteArray(4'000'000, 'A') + "\"," + guideText(101, step).mid(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = path(QStringLiteral("Many.kelvguide"));
        writeFile(at, c.text);
        const Snapshot before = snapshot();
        recorder->open(at);
        if (c.opens) {
            EXPECT_EQ(recorder->problem(), QString());
            EXPECT_EQ(recorder->guide().steps.size(), 100);
        } else {
            EXPECT_EQ(recorder->problem(), invalidSteps);
            EXPECT_TRUE(snapshot() == before);
        }
    }
}

// Where the decoder passes over a byte-order mark, so does the count: one, at the very start.
// A 101st step that would not decode shows whether the steps were counted first.
TEST_F(GuideFiles, AByteOrderMarkIsPassedOverOnlyWhereTheDecoderPassesOverIt)
{
    opened(QStringLiteral("Open.kelvguide"), titled(QStringLiteral("Open")));

    const QByteArray step = Json::encode(GuideFixtures::step(QStringLiteral("Press Save.")), Json::Compact);
    const QByteArray hundred = guideText(100, step);
    const QByteArray past = hundred.chopped(2) + ",{\"id\":\"not a step\"}]}";
    const QByteArray mark = "\xEF\xBB\xBF";
    const QString notJson =
        QStringLiteral("Guide could not be opened. The document cannot be read because it is not valid JSON");
    const struct {
        const char* name;
        QByteArray before;
        bool decodes;
    } cases[] = {
        {"no mark", "", true},
        {"a mark", mark, true},
        {"a mark, then white space", mark + " \t\r\n", true},
        {"white space, then a mark", " " + mark, false},
        {"two marks", mark + mark, false},
        {"half a mark", mark.left(2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = path(QStringLiteral("Marked.kelvguide"));
        const Snapshot before = snapshot();

        writeFile(at, c.before + past);
        recorder->open(at);
        if (c.decodes)
            EXPECT_EQ(recorder->problem(), invalidSteps);
        else
            EXPECT_TRUE(recorder->problem().startsWith(notJson)) << recorder->problem().toStdString();
        EXPECT_TRUE(snapshot() == before);

        writeFile(at, c.before + hundred);
        recorder->open(at);
        if (c.decodes) {
            EXPECT_EQ(recorder->problem(), QString());
            EXPECT_EQ(recorder->guide().title, "Many");
            EXPECT_EQ(recorder->guide().steps.size(), 100);
        } else {
            EXPECT_TRUE(recorder->problem().startsWith(notJson)) << recorder->problem().toStdString();
            EXPECT_TRUE(snapshot() == before);
        }
    }
}

TEST_F(GuideFiles, WhatCannotBeReadNamesTheReason)
{
    opened(QStringLiteral("Open.kelvguide"), titled(QStringLiteral("Open")));
    const Snapshot before = snapshot();

    const QString pipe = path(QStringLiteral("Pipe.kelvguide"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("Folder.kelvguide"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString junk = path(QStringLiteral("Junk.kelvguide"));
    writeFile(junk, "{\"title\":");
    const QString noSteps = path(QStringLiteral("NoSteps.kelvguide"));
    writeFile(noSteps, R"({"title":"x"})");

    const struct {
        QString at;
        QString problem;
    } cases[] = {
        {pipe, "Guide could not be opened. The file could not be read."},
        {folder, "Guide could not be opened. It is a folder, not a guide file."},
        {path(QStringLiteral("Missing.kelvguide")), "Guide could not be opened. The file could not be read."},
        {junk, "Guide could not be opened. The document cannot be read because it is not valid JSON"},
        {noSteps, "Guide could not be opened. The document cannot be read because"},
    };
    for (const auto& c : cases) {
        recorder->open(c.at);
        EXPECT_TRUE(recorder->problem().startsWith(c.problem)) << recorder->problem().toStdString();
        EXPECT_TRUE(snapshot() == before) << c.at.toStdString();
    }
}

TEST_F(GuideFiles, AGuideWithoutADateTakesTheFilesAndSavesIt)
{
    StepGuide guide = titled(QStringLiteral("Dated"));
    const QString at = path(QStringLiteral("Dated.kelvguide"));
    writeGuide(at, guide);
    const QDateTime born = QFileInfo(at).birthTime();

    recorder->open(at);
    ASSERT_EQ(recorder->problem(), QString());
    if (!born.isValid()) {
        EXPECT_FALSE(recorder->guide().createdAt) << "the file system keeps no creation date";
        return;
    }
    ASSERT_TRUE(recorder->guide().createdAt);
    EXPECT_EQ(recorder->guide().createdAt->toDateTime(), born.toUTC());

    recorder->saveNow();
    EXPECT_EQ(recorder->status(), "Guide saved. Autosave is on.");
    EXPECT_EQ(readGuide(at).createdAt, recorder->guide().createdAt);

    // A date in the file wins.
    guide.createdAt = Timestamp(12345.5);
    writeGuide(at, guide);
    recorder->open(at);
    EXPECT_EQ(recorder->guide().createdAt, Timestamp(12345.5));
}

TEST_F(GuideFiles, SavingWritesTheWholeGuideAtomicallyAndNothingWithoutAFile)
{
    EXPECT_FALSE(recorder->save());
    EXPECT_EQ(recorder->problem(), QString());

    const QString at = opened(QStringLiteral("Saved.kelvguide"), titled(QStringLiteral("Saved"), 2));
    StepGuide edited = recorder->guide();
    edited.steps[1].instruction = QStringLiteral("Click Done.");
    recorder->setGuide(edited);
    ASSERT_TRUE(recorder->save());
    EXPECT_EQ(readGuide(at), edited);
    EXPECT_FALSE(readFile(at).contains('\n'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file stays";
}

TEST_F(GuideFiles, ASaveThatAnOpenWouldRefuseKeepsTheLastGoodFile)
{
    const QString at = opened(QStringLiteral("Kept.kelvguide"), titled(QStringLiteral("Kept"), 2));
    const QByteArray good = readFile(at);

    const struct {
        const char* name;
        std::function<void(StepGuide&)> change;
        QString problem;
    } cases[] = {
        {"a title too long", [](StepGuide& g) { g.title = emojis(101); },
         "Guide could not be saved. This guide contains invalid steps."},
        {"a click outside", [](StepGuide& g) { g.steps[0].click = {0.5, -0.1}; },
         "Guide could not be saved. This guide contains invalid steps."},
        {"a file too large to open", [](StepGuide& g) { g.steps[1].imagePNG = QByteArray(192'000'000, 'p'); },
         "Guide could not be saved. This guide is too large to save. Remove some steps and try again."},
    };
    for (const auto& c : cases) {
        StepGuide broken = recorder->guide();
        c.change(broken);
        const StepGuide before = recorder->guide();
        recorder->setGuide(broken);
        EXPECT_FALSE(recorder->save()) << c.name;
        EXPECT_EQ(recorder->problem(), c.problem) << c.name;
        EXPECT_EQ(readFile(at), good) << c.name;
        recorder->setGuide(before);
    }
    recorder->saveNow();
    EXPECT_EQ(recorder->problem(), QString());
}

TEST_F(GuideFiles, TheRecentListKeepsTheNewestHundredOncePerFile)
{
    const QString a = opened(QStringLiteral("A.kelvguide"), titled(QStringLiteral("Alpha"), 1));
    const QString b = opened(QStringLiteral("B.kelvguide"), titled(QStringLiteral("Beta"), 2));
    ASSERT_EQ(recorder->recent().size(), 2);
    EXPECT_EQ(recorder->recent()[0].path, b);
    EXPECT_EQ(recorder->recent()[1].path, a);

    // Reopened and saved with a new title and another step: one row, at the front.
    recorder->open(a);
    StepGuide changed = recorder->guide();
    changed.title = QStringLiteral("Alpha two");
    changed.steps.append(changed.steps.first());
    recorder->setGuide(changed);
    const Timestamp before = Timestamp::now();
    ASSERT_TRUE(recorder->save());
    ASSERT_EQ(recorder->recent().size(), 2);
    const GuideFileEntry& front = recorder->recent()[0];
    EXPECT_EQ(front.path, a);
    EXPECT_EQ(front.title, "Alpha two");
    EXPECT_EQ(front.count, 2);
    EXPECT_GE(front.updated, before);
    EXPECT_EQ(Bookmark::resolve(front.bookmark).path, a);

    // Stored as the list's own compact JSON, and read back by the next start.
    const QJsonArray stored = defaults.json(StepGuideRecorder::recentKey).toArray();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].toObject().keys(), (QStringList{"bookmark", "count", "path", "title", "updated"}));
    EXPECT_EQ(QByteArray::fromBase64(stored[0].toObject()["bookmark"].toString().toLatin1()), a.toUtf8());
    restart();
    EXPECT_EQ(recorder->recent().size(), 2);
    EXPECT_EQ(recorder->recent()[0].title, "Alpha two");

    for (int i = 0; i < 100; ++i)
        opened(QStringLiteral("Many %1.kelvguide").arg(i), titled(QStringLiteral("Many %1").arg(i), 0));
    ASSERT_EQ(recorder->recent().size(), 100);
    EXPECT_EQ(recorder->recent().first().title, "Many 99");
    EXPECT_EQ(recorder->recent().last().title, "Many 0") << "the two oldest fell off";

    recorder->remove(recorder->recent()[1]);
    EXPECT_EQ(recorder->recent().size(), 99);
    EXPECT_EQ(recorder->recent()[1].title, "Many 97");
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Many 98.kelvguide")))) << "the file itself stays";
    restart();
    EXPECT_EQ(recorder->recent().size(), 99);
}

TEST_F(GuideFiles, UndecodableListDataIsAnEmptyListUntilTheNextSave)
{
    const QList<QByteArray> broken = {
        "not json", R"({"path":"/x"})", R"([{"path":"/x","title":"t","count":1,"updated":1}])",
        R"([{"path":"/x","bookmark":"L3g=","title":"t","count":"one","updated":1}])"};
    for (const QByteArray& data : broken) {
        defaults.setString(StepGuideRecorder::recentKey, QString::fromUtf8(data));
        restart();
        EXPECT_TRUE(recorder->recent().isEmpty()) << data.constData();
    }
    opened(QStringLiteral("Next.kelvguide"), titled(QStringLiteral("Next")));
    restart();
    ASSERT_EQ(recorder->recent().size(), 1);
    EXPECT_EQ(recorder->recent()[0].title, "Next");

    // Rows that break the list's rules are dropped: a relative path, a second row of a path.
    defaults.setString(StepGuideRecorder::recentKey,
                       R"([{"path":"guides/a.kelvguide","bookmark":"","title":"rel","count":0,"updated":1},)"
                       R"({"path":"/g/b.kelvguide","bookmark":"L2cvYi5rZWx2Z3VpZGU=","title":"b","count":2,"updated":2},)"
                       R"({"path":"/g/b.kelvguide","bookmark":"L2cvYi5rZWx2Z3VpZGU=","title":"old","count":1,"updated":1}])");
    restart();
    ASSERT_EQ(recorder->recent().size(), 1);
    EXPECT_EQ(recorder->recent()[0].title, "b");
}

TEST_F(GuideFiles, RecentEntriesOpenThroughTheirBookmark)
{
    const QString a = opened(QStringLiteral("A.kelvguide"), titled(QStringLiteral("Alpha")));
    const QString b = opened(QStringLiteral("B.kelvguide"), titled(QStringLiteral("Beta")));
    const GuideFileEntry entryA = recorder->recent()[1];
    const GuideFileEntry entryB = recorder->recent()[0];

    recorder->open(entryA);
    EXPECT_EQ(recorder->guide().title, "Alpha");
    EXPECT_EQ(recorder->destination(), a);

    // Deleted: the bookmark no longer resolves.
    ASSERT_TRUE(QFile::remove(b));
    recorder->open(entryB);
    EXPECT_EQ(recorder->problem(), "This guide is unavailable. Use Open guide to locate it again.");
    EXPECT_EQ(recorder->destination(), a);

    // Resolves, but cannot be read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(b).constData(), 0600), 0);
    recorder->open(entryB);
    EXPECT_EQ(recorder->problem(), "Guide could not be opened. The file could not be read.");
    EXPECT_EQ(recorder->guide().title, "Alpha");

    GuideFileEntry garbage = entryA;
    garbage.bookmark = QByteArray("relative/path");
    recorder->open(garbage);
    EXPECT_EQ(recorder->problem(), "This guide is unavailable. Use Open guide to locate it again.");
}

TEST_F(GuideFiles, ANewGuideIsSavedUnderTheNameChosen)
{
    asker.location = path(QStringLiteral("Setup.kelvguide"));
    EXPECT_TRUE(recorder->startNewGuide());
    ASSERT_EQ(asker.panels.size(), 1);
    EXPECT_EQ(asker.panels[0].title, "Save step guide");
    EXPECT_EQ(asker.panels[0].suggestedName, "Walkthrough.kelvguide");
    EXPECT_EQ(asker.panels[0].defaultSuffix, "kelvguide");
    EXPECT_TRUE(asker.panels[0].message.startsWith("Clicks and completed typing actions are captured only"));
    EXPECT_EQ(recorder->guide().title, "Setup");
    EXPECT_TRUE(recorder->guide().steps.isEmpty());
    EXPECT_TRUE(recorder->guide().createdAt);
    EXPECT_TRUE(recorder->showingEditor());
    EXPECT_EQ(readGuide(*asker.location), recorder->guide());
    EXPECT_EQ(recorder->recent()[0].path, *asker.location);

    // Another extension keeps its name and gets the guide's.
    asker.location = path(QStringLiteral("Notes.txt"));
    EXPECT_TRUE(recorder->startNewGuide());
    EXPECT_EQ(recorder->destination(), path(QStringLiteral("Notes.txt.kelvguide")));
    EXPECT_EQ(recorder->guide().title, "Notes");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Notes.txt"))));

    // The title taken from a long name keeps the title limit, so the file opens again.
    asker.location = path(QString(120, QLatin1Char('n')) + QStringLiteral(".kelvguide"));
    EXPECT_TRUE(recorder->startNewGuide());
    EXPECT_EQ(recorder->guide().title, QString(100, QLatin1Char('n')));
    recorder->open(*asker.location);
    EXPECT_EQ(recorder->problem(), QString());

    // Cancelled: nothing changes.
    const StepGuide before = recorder->guide();
    asker.location.reset();
    EXPECT_FALSE(recorder->startNewGuide());
    EXPECT_EQ(recorder->guide(), before);
}

TEST_F(GuideFiles, ANameWithoutTheExtensionNeverReplacesAGuideUnasked)
{
    const QString notes = path(QStringLiteral("Notes.kelvguide"));
    writeGuide(notes, titled(QStringLiteral("My notes"), 3));
    const QByteArray kept = readFile(notes);

    // The panel was given "Notes" and saw no such file; "Notes.kelvguide" is asked about.
    asker.location = path(QStringLiteral("Notes"));
    asker.confirms = false;
    EXPECT_FALSE(recorder->startNewGuide());
    EXPECT_TRUE(asker.asked.contains("Replace guide?"));
    EXPECT_EQ(readFile(notes), kept);
    EXPECT_FALSE(recorder->destination());
    EXPECT_EQ(recorder->guide(), StepGuide());

    asker.confirms = true;
    EXPECT_TRUE(recorder->startNewGuide());
    EXPECT_EQ(recorder->destination(), notes);
    EXPECT_EQ(readGuide(notes).title, "Notes");
    EXPECT_TRUE(readGuide(notes).steps.isEmpty());
}

// The editor saves whenever the guide changes. A guide that became the open one before its
// file did would be written over the file of the guide open before it.
TEST_F(GuideFiles, TheEditorsAutosaveNeverWritesAGuideIntoAnotherGuidesFile)
{
    const QString first = opened(QStringLiteral("First.kelvguide"), titled(QStringLiteral("First"), 2));
    const QString second = path(QStringLiteral("Second.kelvguide"));
    writeGuide(second, titled(QStringLiteral("Second"), 1));
    int notified = 0;
    QObject scope; // the recorder outlives this test: its connection ends with the counter
    QObject::connect(recorder.get(), &StepGuideRecorder::guideChanged, &scope, [&] {
        ++notified;
        recorder->save();
    });

    recorder->open(second);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(readGuide(first).title, "First");
    EXPECT_EQ(readGuide(second).title, "Second");

    asker.location = path(QStringLiteral("Third.kelvguide"));
    ASSERT_TRUE(recorder->startNewGuide());
    EXPECT_EQ(readGuide(second).title, "Second");
    EXPECT_EQ(readGuide(*asker.location).title, "Third");
}

TEST_F(GuideFiles, ALinkedGuideOpensOnlyFromAGuideFileItNames)
{
    const QString linked = path(QStringLiteral("Linked.kelvguide"));
    writeGuide(linked, titled(QStringLiteral("Linked")));
    const QString elsewhere = path(QStringLiteral("Elsewhere.json"));
    writeGuide(elsewhere, titled(QStringLiteral("Elsewhere")));
    const QString link = path(QStringLiteral("Link.kelvguide"));
    ASSERT_TRUE(QFile::link(linked, link));
    const QString pipe = path(QStringLiteral("Pipe.kelvguide"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("Folder.kelvguide"));
    ASSERT_TRUE(QDir().mkpath(folder));

    const QString refusal = "The linked guide is unavailable. Open it from Step guides to locate it again.";
    const struct {
        const char* name;
        QByteArray bookmark;
    } refused[] = {
        {"relative", "Linked.kelvguide"},
        {"symbolic link", link.toUtf8()},
        {"pipe", pipe.toUtf8()},
        {"folder", folder.toUtf8()},
        {"other extension", elsewhere.toUtf8()},
        {"deleted", path(QStringLiteral("Gone.kelvguide")).toUtf8()},
        {"not UTF-8", QByteArray("/tmp/\xff\xfe.kelvguide")},
        {"empty", QByteArray()},
    };
    const QByteArray linkedBytes = readFile(linked);
    for (const auto& c : refused) {
        EXPECT_FALSE(recorder->openLinkedGuide(c.bookmark)) << c.name;
        EXPECT_EQ(recorder->problem(), refusal) << c.name;
        EXPECT_FALSE(recorder->destination()) << c.name;
        EXPECT_EQ(recorder->guide(), StepGuide()) << c.name;
        recorder->setProblem(QString());
    }
    EXPECT_EQ(readFile(linked), linkedBytes);

    // A guide file that is refused when read reports why, and answers false.
    const QString invalid = path(QStringLiteral("Invalid.kelvguide"));
    StepGuide bad = titled(QStringLiteral("Bad"));
    bad.steps[0].click = {2, 2};
    writeGuide(invalid, bad);
    EXPECT_FALSE(recorder->openLinkedGuide(Bookmark::create(invalid)));
    EXPECT_EQ(recorder->problem(), invalidSteps);

    EXPECT_TRUE(recorder->openLinkedGuide(Bookmark::create(linked)));
    EXPECT_EQ(recorder->guide().title, "Linked");
    EXPECT_EQ(recorder->guideBookmark(), Bookmark::create(linked));
}

TEST_F(GuideFiles, RenamingMovesTheFileToTheNewTitle)
{
    const QString old = opened(QStringLiteral("Draft.kelvguide"), titled(QStringLiteral("Draft"), 2));

    // Only spaces: nothing.
    recorder->rename(QStringLiteral("  \n\t "));
    EXPECT_EQ(recorder->guide().title, "Draft");
    EXPECT_EQ(recorder->destination(), old);

    // The same file name: the title changes, the file stays.
    recorder->rename(QStringLiteral(" Draft. "));
    EXPECT_EQ(recorder->guide().title, "Draft.");
    EXPECT_EQ(recorder->destination(), old);
    EXPECT_EQ(readGuide(old).title, "Draft.");

    recorder->rename(QStringLiteral("Release: 2/3"));
    const QString moved = path(QStringLiteral("Release 2 3.kelvguide"));
    EXPECT_EQ(recorder->destination(), moved);
    EXPECT_EQ(recorder->guide().title, "Release: 2/3");
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(readGuide(moved).title, "Release: 2/3");
    EXPECT_TRUE(asker.panels.isEmpty());
    for (const GuideFileEntry& entry : recorder->recent())
        EXPECT_NE(entry.path, old);
    EXPECT_EQ(recorder->recent()[0].path, moved);

    // A title over the limit is cut to it.
    recorder->rename(emojis(120));
    EXPECT_EQ(recorder->guide().title, emojis(100));
}

TEST_F(GuideFiles, RenamingOntoAnExistingFileAsksWhereToSave)
{
    const QString old = opened(QStringLiteral("Draft.kelvguide"), titled(QStringLiteral("Draft"), 2));
    const QString taken = path(QStringLiteral("Final.kelvguide"));
    writeGuide(taken, titled(QStringLiteral("Someone else's")));
    const QByteArray takenBytes = readFile(taken);

    asker.location.reset();
    recorder->rename(QStringLiteral("Final"));
    ASSERT_EQ(asker.panels.size(), 1);
    EXPECT_EQ(asker.panels[0].title, "Rename guide");
    EXPECT_EQ(asker.panels[0].suggestedName, "Final.kelvguide");
    EXPECT_EQ(asker.panels[0].startFolder, dir.path());
    EXPECT_EQ(asker.panels[0].message,
              "Confirm where to save the renamed guide. Your original is kept if it cannot be moved.");
    EXPECT_EQ(recorder->guide().title, "Draft") << "cancelled";
    EXPECT_EQ(readFile(taken), takenBytes);

    asker.location = path(QStringLiteral("Final (new).kelvguide"));
    recorder->rename(QStringLiteral("Final"));
    EXPECT_EQ(recorder->status(), "Guide renamed.");
    EXPECT_EQ(recorder->destination(), *asker.location);
    EXPECT_EQ(readGuide(*asker.location).title, "Final");
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(readFile(taken), takenBytes);
    EXPECT_EQ(recorder->recent()[0].path, *asker.location);
    for (const GuideFileEntry& entry : recorder->recent())
        EXPECT_NE(entry.path, old);
}

TEST_F(GuideFiles, ARenameThatCannotDeleteTheOriginalSaysItKeptIt)
{
    TinyDisk disk("size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    const QString old = QDir(disk.path()).filePath(QStringLiteral("Draft.kelvguide"));
    writeGuide(old, titled(QStringLiteral("Draft")));
    recorder->open(old);
    ASSERT_EQ(recorder->problem(), QString());
    // Read-only now: the file can neither be moved nor deleted there.
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
              0);

    asker.location = path(QStringLiteral("Kept elsewhere.kelvguide"));
    recorder->rename(QStringLiteral("Renamed"));
    EXPECT_EQ(asker.panels.size(), 1);
    EXPECT_EQ(recorder->status(), "Renamed guide saved. The original file was retained.");
    EXPECT_EQ(recorder->problem(), QString());
    EXPECT_EQ(recorder->destination(), *asker.location);
    EXPECT_TRUE(QFileInfo::exists(old));
    EXPECT_EQ(readGuide(*asker.location).title, "Renamed");

    // Neither moved nor written: nothing changes.
    recorder->open(old);
    asker.location = QDir(disk.path()).filePath(QStringLiteral("Also.kelvguide"));
    recorder->rename(QStringLiteral("Again"));
    EXPECT_TRUE(recorder->problem().startsWith("Could not save the renamed guide. ")) << recorder->problem().toStdString();
    EXPECT_EQ(recorder->guide().title, "Draft");
    EXPECT_EQ(recorder->destination(), old);
}

TEST_F(GuideFiles, PicturesComeInAsStepsAtTheirOwnSizeAndAsLogosNoLargerThanRecordedSteps)
{
    const QString at = opened(QStringLiteral("Pictures.kelvguide"), titled(QStringLiteral("Pictures"), 0));
    const QImage screen = GuideFixtures::picture(3840, 2160);
    const QString screenFile = path(QStringLiteral("screen.png"));
    ASSERT_TRUE(screen.save(screenFile));
    const QString large = path(QStringLiteral("large.png"));
    ASSERT_TRUE(GuideFixtures::picture(3000, 2000).save(large));
    const QString small = path(QStringLiteral("small.jpg"));
    ASSERT_TRUE(GuideFixtures::picture(800, 600).save(small));

    asker.readable = screenFile;
    recorder->addScreenshotStep();
    asker.readable = small;
    recorder->addScreenshotStep();
    EXPECT_EQ(asker.asked.last(), "Add screenshot|picture");
    ASSERT_EQ(recorder->guide().steps.size(), 2);
    const GuideStep& step = recorder->guide().steps[0];
    EXPECT_EQ(step.instruction, "Describe this step.");
    EXPECT_EQ(step.click, QPointF(0.5, 0.5));
    const QImage stored = QImage::fromData(step.imagePNG, "PNG");
    EXPECT_EQ(stored.size(), QSize(3840, 2160));
    EXPECT_TRUE(stored.convertToFormat(QImage::Format_RGB32) == screen.convertToFormat(QImage::Format_RGB32))
        << "every pixel as it was";
    EXPECT_EQ(QImage::fromData(recorder->guide().steps[1].imagePNG, "PNG").size(), QSize(800, 600));
    EXPECT_EQ(recorder->status(), "Guide saved. Autosave is on.");
    EXPECT_EQ(readGuide(at), recorder->guide());
    const StepGuide added = recorder->guide();
    recorder->open(at);
    EXPECT_EQ(recorder->problem(), QString()) << "opens again";
    EXPECT_EQ(recorder->guide(), added);

    // Not a picture, or one past the bound on pictures that opening keeps: nothing.
    const QString text = path(QStringLiteral("text.png"));
    writeFile(text, "hello");
    const QString bomb = path(QStringLiteral("bomb.png"));
    writeFile(bomb, LargePictures::pngClaiming(QSize(7680, 40001)));
    for (const QString& refused : {text, bomb}) {
        asker.readable = refused;
        recorder->addScreenshotStep();
        EXPECT_EQ(recorder->guide().steps.size(), 2) << refused.toStdString();
    }

    asker.readable = large;
    recorder->chooseLogo();
    EXPECT_EQ(asker.asked.last(), "Choose logo|picture");
    ASSERT_TRUE(recorder->guide().logoPNG);
    EXPECT_EQ(QImage::fromData(*recorder->guide().logoPNG, "PNG").size(), QSize(1600, 1067));

    // Over the logo's size limit, or no picture: the logo stays.
    const QByteArray logo = *recorder->guide().logoPNG;
    const QString heavy = path(QStringLiteral("heavy.png"));
    QByteArray heavyBytes = readFile(small);
    heavyBytes.append(QByteArray(5'000'000 - heavyBytes.size(), '\0'));
    writeFile(heavy, heavyBytes);
    for (const QString& refused : {heavy, text}) {
        asker.readable = refused;
        recorder->chooseLogo();
        EXPECT_EQ(recorder->guide().logoPNG, logo) << refused.toStdString();
    }
    // One byte less is a logo.
    heavyBytes.chop(1);
    writeFile(heavy, heavyBytes);
    asker.readable = heavy;
    recorder->chooseLogo();
    EXPECT_NE(recorder->guide().logoPNG, logo);
}

TEST_F(GuideFiles, AFullGuideTakesNoMoreScreenshots)
{
    opened(QStringLiteral("Full.kelvguide"), GuideFixtures::guideWithSteps(100));
    const QString picture = path(QStringLiteral("p.png"));
    ASSERT_TRUE(GuideFixtures::picture(40, 30).save(picture));
    asker.readable = picture;
    asker.asked.clear();
    recorder->addScreenshotStep();
    EXPECT_EQ(recorder->guide().steps.size(), 100);
    EXPECT_TRUE(asker.asked.isEmpty()) << "no panel either";
}

TEST_F(GuideFiles, OpenGuideOpensWhatThePanelChose)
{
    const QString any = path(QStringLiteral("guide.backup"));
    writeGuide(any, titled(QStringLiteral("Backup")));
    asker.readable = any;
    recorder->openGuide();
    EXPECT_EQ(asker.asked.last(), "Open guide|any");
    EXPECT_EQ(recorder->guide().title, "Backup");
    EXPECT_EQ(recorder->recent()[0].path, any);

    recorder->showOrganizer();
    EXPECT_FALSE(recorder->showingEditor());
    asker.readable.reset();
    recorder->openGuide();
    EXPECT_EQ(recorder->guide().title, "Backup");
    EXPECT_FALSE(recorder->showingEditor());
}

TEST_F(GuideFiles, OpeningOrCreatingForgetsTheRemovedStep)
{
    const StepGuide three = GuideFixtures::guideWithSteps(3);
    opened(QStringLiteral("Three.kelvguide"), three);
    recorder->removeStep(recorder->guide().steps[1].id);
    ASSERT_TRUE(recorder->removedStep());
    opened(QStringLiteral("Other.kelvguide"), three);
    EXPECT_FALSE(recorder->removedStep());

    recorder->removeStep(recorder->guide().steps[0].id);
    asker.location = path(QStringLiteral("New.kelvguide"));
    ASSERT_TRUE(recorder->startNewGuide());
    EXPECT_FALSE(recorder->removedStep());
}

} // namespace
