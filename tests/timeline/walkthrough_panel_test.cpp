// The walkthrough panel over a host's project: adding at the playhead, the limits its cue
// binding keeps, removing, which cues each kind lists, and its rows driven with the keyboard
// and the mouse.
#include "timeline/walkthrough_panel.h"

#include "inspector_host.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

WalkthroughCue note(double start, double end, const QString& text = QStringLiteral("Note"))
{
    return WalkthroughCue(start, end, text, false);
}

WalkthroughCue click(double start, double end)
{
    return WalkthroughCue(start, end, QStringLiteral("Click"), true);
}

class WalkthroughPanel : public testing::Test {
protected:
    std::unique_ptr<WalkthroughControls> make(bool clicks, double time = 0)
    {
        auto panel = std::make_unique<WalkthroughControls>(
            host.binding(), time, clicks, [this] { host.calls << QStringLiteral("changed"); },
            [this](double t) { host.calls << QStringLiteral("seek %1").arg(t); },
            [this](const WalkthroughCue& cue) {
                placed = cue;
                host.calls << QStringLiteral("place %1").arg(cue.text);
            });
        panel->resize(340, panel->sizeHint().height());
        panel->show();
        return panel;
    }
    // The rows as laid out, top to bottom.
    static QList<QWidget*> rows(WalkthroughControls& panel)
    {
        QList<QWidget*> found;
        QLayout* layout = panel.findChild<QWidget*>(QStringLiteral("cues"))->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* row = layout->itemAt(i)->widget())
                found << row;
        return found;
    }
    static QUuid idOf(QWidget* row) { return row->property("cueId").toUuid(); }
    static QList<QUuid> rowIds(WalkthroughControls& panel)
    {
        QList<QUuid> ids;
        for (QWidget* row : rows(panel))
            ids << idOf(row);
        return ids;
    }
    QList<WalkthroughCue> cues() const { return host.project.edits.walkthrough.value_or(QList<WalkthroughCue>()); }
    template <typename T>
    static T* in(QWidget* row, const char* name)
    {
        T* found = row->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Types into a time field as the user does and commits with Return.
    static void type(QDoubleSpinBox* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    InspectorHost host{30};
    std::optional<WalkthroughCue> placed;
};

TEST_F(WalkthroughPanel, AddingAtThePlayheadTakesTheTrimAndTheKindIntoAccount)
{
    const struct {
        const char* name;
        double time, trimStart, trimEnd;
        bool clicks;
        QList<WalkthroughCue> existing;
        double start, end;
        const char* text;
    } cases[] = {
        {"a first note", 10, 0, 60, false, {}, 10, 13, "Step 1"},
        {"a first click", 10, 0, 60, true, {}, 10, 10.6, "Step 1"},
        {"a note near the trim end", 58.5, 0, 60, false, {}, 58.5, 60, "Step 1"},
        {"a playhead before the trim", 2, 5, 60, false, {}, 5, 8, "Step 1"},
        {"a click counts the notes only", 20, 0, 60, true,
         {note(1, 2), click(3, 3.6), note(4, 5), click(6, 6.6), click(7, 7.6)}, 20, 20.6, "Step 3"},
        {"a note after notes and clicks", 20, 0, 60, false, {note(1, 2), click(3, 3.6)}, 20, 23, "Step 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = InspectorHost(60);
        host.project.edits.start = c.trimStart;
        host.project.edits.end = c.trimEnd;
        if (!c.existing.isEmpty())
            host.project.edits.walkthrough = c.existing;
        auto panel = make(c.clicks, c.time);
        auto* add = panel->findChild<QPushButton*>(QStringLiteral("addCue"));
        EXPECT_EQ(add->text(), c.clicks ? "Add click at playhead" : "Add step at playhead");
        EXPECT_TRUE(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_EQ(cues().size(), c.existing.size() + 1);
        const WalkthroughCue added = cues().last();
        EXPECT_DOUBLE_EQ(added.start, c.start);
        EXPECT_DOUBLE_EQ(added.end, c.end);
        EXPECT_EQ(added.text, c.text);
        EXPECT_EQ(added.click, c.clicks);
        EXPECT_EQ(added.x, 0.5);
        EXPECT_EQ(added.y, 0.5);
        EXPECT_EQ(host.calls, (QStringList{"changed", QStringLiteral("place %1").arg(c.text)}))
            << "changed, then place, and no seek";
        ASSERT_TRUE(placed.has_value());
        EXPECT_EQ(*placed, added);
        EXPECT_EQ(rowIds(*panel).last(), added.id) << "the new row comes last";
    }
}

TEST_F(WalkthroughPanel, AtOrPastTheTrimEndAddingIsDisabledAndDoesNothing)
{
    host.project.edits.end = 20;
    auto panel = make(false, 20);
    auto* add = panel->findChild<QPushButton*>(QStringLiteral("addCue"));
    EXPECT_FALSE(add->isEnabled());
    for (const double time : {20.0, 25.0, nan}) {
        panel->setTime(time);
        EXPECT_FALSE(add->isEnabled()) << time;
        panel->addAtPlayhead();
    }
    EXPECT_FALSE(host.project.edits.walkthrough.has_value());
    EXPECT_EQ(host.writes, 0);
    EXPECT_TRUE(host.calls.isEmpty());
    panel->setTime(19.9);
    EXPECT_TRUE(add->isEnabled()) << "the button follows the playhead";
}

TEST_F(WalkthroughPanel, TheCueBindingHoldsTimesInTheRecordingAndTextToItsLimit)
{
    const QString letters(200, u'a');
    const QString emoji = QStringLiteral("\U0001F44B\U0001F3FD"); // a waving hand with its skin tone: one character
    const struct {
        const char* name;
        double duration;
        bool clicks;
        double start, end; // written
        double storedStart, storedEnd;
        QString text, storedText;
    } cases[] = {
        {"a start below zero", 30, false, -4, 13, 0, 13, "a", "a"},
        {"a start past the recording", 30, false, 100, 13, 29.9, 30, "a", "a"},
        {"an end below start + 0.1", 30, false, 10, 10.02, 10, 10.1, "a", "a"},
        {"an end past the recording", 30, false, 10, 45, 10, 30, "a", "a"},
        {"a start that is no number", 30, false, nan, 12, 10, 12, "a", "a"},
        {"an end that is no number", 30, false, 11, inf, 11, 13, "a", "a"},
        {"a click's end follows its start", 30, true, 5, 20, 5, 5.6, "a", "a"},
        {"a click near the end", 30, true, 29.8, 0, 29.8, 30, "a", "a"},
        {"a recording under a tenth", 0.05, false, 0.04, 0.01, 0, 0.05, "a", "a"},
        {"a recording under a tenth, late start", 0.05, false, 3, 4, 0, 0.05, "a", "a"},
        {"200 letters", 30, false, 10, 13, 10, 13, letters, letters.left(160)},
        {"an emoji is one character", 30, false, 10, 13, 10, 13, QString(159, u'b') + emoji + emoji,
         QString(159, u'b') + emoji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = InspectorHost(c.duration);
        const WalkthroughCue captured(10, 13, QStringLiteral("Before"), c.clicks);
        host.project.edits.walkthrough = QList{note(1, 2), captured};
        auto panel = make(c.clicks);
        ValueBinding<WalkthroughCue> binding = panel->cueBinding(captured);
        WalkthroughCue value = binding.get();
        value.start = c.start;
        value.end = c.end;
        value.text = c.text;
        value.x = 0.25;
        binding.set(value);
        const WalkthroughCue stored = cues().at(1);
        EXPECT_DOUBLE_EQ(stored.start, c.storedStart);
        EXPECT_DOUBLE_EQ(stored.end, c.storedEnd);
        EXPECT_EQ(stored.text, c.storedText);
        EXPECT_EQ(stored.x, 0.25) << "other fields as written";
        EXPECT_EQ(stored.id, captured.id);
        EXPECT_EQ(binding.get(), stored);
        EXPECT_EQ(cues().at(0), host.project.edits.walkthrough->at(0)) << "the other cue untouched";
        EXPECT_TRUE(host.calls.isEmpty()) << "a write is no finished edit";
    }
}

TEST_F(WalkthroughPanel, WritesForACueNoLongerListedAreIgnoredAndReadsFallBack)
{
    const WalkthroughCue gone = note(4, 7, QStringLiteral("Gone"));
    host.project.edits.walkthrough = QList{note(1, 2)};
    const CaptureProject before = host.project;
    auto panel = make(false);
    ValueBinding<WalkthroughCue> binding = panel->cueBinding(gone);
    EXPECT_EQ(binding.get(), gone);
    WalkthroughCue edited = gone;
    edited.start = 5;
    binding.set(edited);
    EXPECT_TRUE(host.project.edits == before.edits);

    host.project.edits.walkthrough.reset();
    binding.set(edited);
    EXPECT_FALSE(host.project.edits.walkthrough.has_value()) << "an absent list stays absent";
    EXPECT_EQ(host.writes, 0);
}

TEST_F(WalkthroughPanel, EachKindListsOnlyItsOwnCuesInListOrder)
{
    const QList<WalkthroughCue> all{note(9, 10), click(1, 1.6), note(2, 5), click(8, 8.6), note(0, 3)};
    host.project.edits.walkthrough = all;
    auto notes = make(false);
    auto clicks = make(true);
    EXPECT_EQ(rowIds(*notes), (QList{all[0].id, all[2].id, all[4].id}));
    EXPECT_EQ(rowIds(*clicks), (QList{all[1].id, all[3].id}));
    // Click rows have no note and no end.
    QWidget* clickRow = rows(*clicks).first();
    EXPECT_EQ(clickRow->findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_EQ(clickRow->findChild<QDoubleSpinBox*>(QStringLiteral("end")), nullptr);
    EXPECT_NE(rows(*notes).first()->findChild<QDoubleSpinBox*>(QStringLiteral("end")), nullptr);
    EXPECT_EQ(notes->findChild<QLabel*>()->text(), "Walkthrough labels");

    // A damaged file may repeat an id: one row, reading the first cue with it.
    WalkthroughCue twin = all[2];
    twin.start = 50;
    host.project.edits.walkthrough->append(twin);
    notes->refresh();
    EXPECT_EQ(rowIds(*notes), (QList{all[0].id, all[2].id, all[4].id}));
    EXPECT_EQ(notes->findChildren<QWidget*>(QStringLiteral("walkthroughCue")).size(), 3);
    EXPECT_EQ(clicks->findChild<QLabel*>()->text(), "Authored click highlights");
}

TEST_F(WalkthroughPanel, RemovingCallsChangedOnceAndKeepsTheOthersInOrder)
{
    const QList<WalkthroughCue> all{note(9, 10), note(2, 5), click(1, 1.6), note(0, 3)};
    host.project.edits.walkthrough = all;
    auto panel = make(false);
    QWidget* middle = rows(*panel).at(1);
    auto* trash = in<QToolButton>(middle, "removeCue");
    EXPECT_EQ(trash->toolTip(), "Remove overlay");
    QTest::mouseClick(trash, Qt::LeftButton);
    EXPECT_EQ(cues(), (QList{all[0], all[2], all[3]}));
    EXPECT_EQ(host.calls, QStringList{"changed"});
    EXPECT_EQ(rowIds(*panel), (QList{all[0].id, all[3].id}));

    // Removing what is already gone changes nothing but still reports.
    panel->removeCue(all[1]);
    EXPECT_EQ(cues(), (QList{all[0], all[2], all[3]}));
    EXPECT_EQ(host.changes(), 2);
}

TEST_F(WalkthroughPanel, TypedTimesAreClampedShownAndReturnFinishesTheEdit)
{
    const WalkthroughCue cue = note(10.26, 14.04);
    host.project.edits.walkthrough = QList{cue};
    auto panel = make(false);
    QWidget* row = rows(*panel).first();
    auto* start = in<QDoubleSpinBox>(row, "start");
    auto* end = in<QDoubleSpinBox>(row, "end");
    EXPECT_EQ(start->text(), QLocale().toString(10.3, 'f', 1));
    EXPECT_EQ(in<QPushButton>(row, "seek")->text(), "00:10");

    // Return on a field nobody typed in finishes the edit but leaves the stored time exact.
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    end->setFocus();
    EXPECT_DOUBLE_EQ(cues().first().start, 10.26);
    EXPECT_EQ(host.changes(), 1);
    // A text field: the arrow keys step nothing.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp})
        QTest::keyClick(end, key);
    EXPECT_EQ(host.writes, 0);

    type(end, QLocale().toString(20.5, 'f', 1));
    EXPECT_DOUBLE_EQ(cues().first().end, 20.5);
    EXPECT_DOUBLE_EQ(cues().first().start, 10.26) << "the other time is not rounded";
    EXPECT_EQ(host.changes(), 2);

    type(start, QStringLiteral("-4"));
    EXPECT_DOUBLE_EQ(cues().first().start, 0);
    EXPECT_EQ(start->value(), 0) << "the field shows what was stored";
    EXPECT_EQ(in<QPushButton>(row, "seek")->text(), "00:00");
    EXPECT_EQ(host.changes(), 3);
    QTest::mouseClick(in<QPushButton>(row, "seek"), Qt::LeftButton);
    EXPECT_EQ(host.calls.last(), "seek 0") << "the start as stored now";

    type(end, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(cues().first().end, 0.1);
    EXPECT_EQ(end->text(), QLocale().toString(0.1, 'f', 1));

    type(start, QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(cues().first().start, 29.9);
    EXPECT_DOUBLE_EQ(cues().first().end, 30);
    EXPECT_EQ(rows(*panel).first(), row) << "the row was updated, not rebuilt";
}

TEST_F(WalkthroughPanel, AClickRowMovesItsEndWithItsStart)
{
    host.project.edits.walkthrough = QList{click(4, 4.6)};
    auto panel = make(true);
    type(in<QDoubleSpinBox>(rows(*panel).first(), "start"), QLocale().toString(12.5, 'f', 1));
    EXPECT_DOUBLE_EQ(cues().first().start, 12.5);
    EXPECT_DOUBLE_EQ(cues().first().end, 13.1);
    EXPECT_EQ(host.changes(), 1);
}

TEST_F(WalkthroughPanel, TheNoteWritesEveryKeystrokeAndKeeps160Characters)
{
    host.project.edits.walkthrough = QList{note(1, 4, QString())};
    auto panel = make(false);
    QWidget* row = rows(*panel).first();
    auto* text = in<QPlainTextEdit>(row, "noteText");
    EXPECT_EQ(text->placeholderText(), "Type the words to show in your video");
    EXPECT_EQ(text->accessibleName(), "Note text");
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Open"));
    EXPECT_EQ(cues().first().text, "Open");
    EXPECT_EQ(host.writes, 4) << "one write per keystroke";
    EXPECT_TRUE(host.calls.isEmpty());
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(host.calls, QStringList{"changed"});
    EXPECT_EQ(cues().first().text, "Open") << "Return breaks no line";

    QTest::mouseClick(in<QPushButton>(row, "updatePreview"), Qt::LeftButton);
    EXPECT_EQ(host.changes(), 2);

    QGuiApplication::clipboard()->setText(QString(100, u'x') + QString(100, u'y'));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    const QString kept = QStringLiteral("Open") + QString(100, u'x') + QString(56, u'y');
    EXPECT_EQ(cues().first().text, kept);
    EXPECT_EQ(text->toPlainText(), kept) << "the field shows what was kept";
    QTest::keyClicks(text, QStringLiteral("zz"));
    EXPECT_EQ(cues().first().text, kept);
}

TEST_F(WalkthroughPanel, TheNoteGrowsFromTwoToFourLines)
{
    host.project.edits.walkthrough = QList{note(1, 4, QStringLiteral("one"))};
    auto panel = make(false);
    auto* text = in<QPlainTextEdit>(rows(*panel).first(), "noteText");
    const auto heightFor = [&](int lines) {
        QStringList parts;
        for (int i = 0; i < lines; ++i)
            parts << QStringLiteral("line %1").arg(i);
        host.project.edits.walkthrough->first().text = parts.join(u'\n');
        panel->refresh();
        QCoreApplication::processEvents();
        return text->height();
    };
    const int one = heightFor(1), two = heightFor(2), three = heightFor(3), four = heightFor(4), six = heightFor(6);
    EXPECT_EQ(one, two) << "never below two lines";
    EXPECT_GT(three, two);
    EXPECT_GT(four, three);
    EXPECT_EQ(six, four) << "never above four lines";
}

TEST_F(WalkthroughPanel, RowsSeekAndPlaceWithTheCueTheyShow)
{
    const WalkthroughCue cue = note(12.7, 15);
    host.project.edits.walkthrough = QList{cue};
    auto panel = make(false);
    QWidget* row = rows(*panel).first();
    // The host moved the cue meanwhile (a drag on the timeline): the row follows in place.
    host.project.edits.walkthrough->first().start = 42.2;
    host.project.edits.walkthrough->first().x = 0.8;
    panel->refresh();
    ASSERT_EQ(rows(*panel).first(), row);
    EXPECT_EQ(in<QPushButton>(row, "seek")->text(), "00:42");
    QTest::mouseClick(in<QPushButton>(row, "seek"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>(row, "positionInPreview"), Qt::LeftButton);
    EXPECT_EQ(host.calls, (QStringList{"seek 42.2", "place Note"}));
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->x, 0.8);
    EXPECT_EQ(placed->id, cue.id);
}

TEST_F(WalkthroughPanel, ARefreshKeepsWhatIsBeingTyped)
{
    host.project.edits.walkthrough = QList{note(3, 6, QStringLiteral("Hello"))};
    auto panel = make(false);
    QWidget* row = rows(*panel).first();
    auto* start = in<QDoubleSpinBox>(row, "start");
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, QStringLiteral("7"));
    auto* text = in<QPlainTextEdit>(row, "noteText");
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(2);
    text->setTextCursor(cursor);
    panel->refresh();
    EXPECT_EQ(start->text(), "7") << "an uncommitted value stays in the field";
    EXPECT_EQ(text->textCursor().position(), 2);
    EXPECT_DOUBLE_EQ(cues().first().start, 3);
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(cues().first().start, 7);
}

} // namespace
