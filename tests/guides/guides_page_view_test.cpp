#include "guide_recording_fixture.h"
#include "guides/guide_file_writer.h"
#include "guides/step_guide_editor_view.h"
#include "guides/step_guide_organizer_view.h"
#include "guides/step_guide_workspace_view.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {

template <typename T>
T* child(QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

QStringList rowTitles(QWidget* organizer)
{
    QStringList titles;
    for (QWidget* row : organizer->findChildren<QWidget*>(QStringLiteral("guideRow")))
        if (!row->isHidden())
            titles << row->findChild<QLabel*>(QStringLiteral("rowTitle"))->text();
    return titles;
}

// Views replaced after a change go at the next turn of the event loop.
void settleDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAction* menuItem(QPushButton* button, const QString& text)
{
    for (QAction* action : button->menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

class GuidesPage : public GuideRecording {
protected:
    GuidesPage() { consent.setEnabled(false); }

    StepGuideEditor::Services editorServices()
    {
        return {consent, [this] { return unavailable; }};
    }
    std::unique_ptr<StepGuideEditor> editor()
    {
        auto view = std::make_unique<StepGuideEditor>(*recorder, editorServices(), [this] { ++continued; });
        view->resize(900, 700);
        return view;
    }
    std::unique_ptr<StepGuideOrganizer> organizer()
    {
        auto view = std::make_unique<StepGuideOrganizer>(*recorder, [this] { ++created; });
        view->resize(900, 700);
        return view;
    }
    // Opens guides so they stand in the recent list, newest first.
    void remember(const QStringList& titles)
    {
        for (const QString& title : titles)
            opened(title + QStringLiteral(".kelvguide"), titled(title, 1));
        recorder->showOrganizer();
    }

    IntelligenceConsent consent{defaults};
    std::optional<QString> unavailable;
    int continued = 0;
    int created = 0;
};

TEST_F(GuidesPage, OrganizerListsFiltersAndShowsTheEmptyStateOnlyForAnEmptyList)
{
    {
        auto view = organizer();
        EXPECT_FALSE(child<QWidget>(view.get(), "emptyState")->isHidden());
        EXPECT_TRUE(child<QWidget>(view.get(), "guideList")->isHidden());
        QTest::keyClicks(child<QLineEdit>(view.get(), "searchGuides"), "zz");
        EXPECT_FALSE(child<QWidget>(view.get(), "emptyState")->isHidden());
    }
    remember({"Export invoices", "set up printer", "Export reports"});
    auto view = organizer();
    QLineEdit* search = child<QLineEdit>(view.get(), "searchGuides");
    const struct {
        const char* search;
        QStringList titles;
    } cases[] = {
        {"", {"Export reports", "set up printer", "Export invoices"}},
        {"SET UP", {"set up printer"}},      // case does not matter
        {"export", {"Export reports", "Export invoices"}}, // order kept
        {"kelvguide", {}},                   // the path is not searched
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        search->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(rowTitles(view.get()), c.titles) << c.search;
        // A search that finds nothing shows an empty list, not the empty state.
        EXPECT_TRUE(child<QWidget>(view.get(), "emptyState")->isHidden()) << c.search;
        EXPECT_FALSE(child<QWidget>(view.get(), "guideList")->isHidden()) << c.search;
    }
}

TEST_F(GuidesPage, OrganizerRowsSayStepsEvenForOneAndActOnTheirEntry)
{
    remember({"Single"});
    const QString file = *recorder->destination();
    auto view = organizer();
    QLabel* detail = child<QLabel>(view.get(), "rowDetail");
    EXPECT_TRUE(detail->text().startsWith(QStringLiteral("1 steps · "))) << detail->text().toStdString();
    EXPECT_EQ(detail->textFormat(), Qt::PlainText);

    child<QPushButton>(view.get(), "edit")->click();
    EXPECT_TRUE(recorder->showingEditor());
    recorder->showOrganizer();
    settleDeletions();

    // "Remove from list" forgets the row; the file stays.
    QToolButton* more = child<QToolButton>(view.get(), "more");
    ASSERT_EQ(more->menu()->actions().size(), 1);
    EXPECT_EQ(more->menu()->actions()[0]->text(), "Remove from list");
    more->menu()->actions()[0]->trigger();
    EXPECT_TRUE(recorder->recent().isEmpty());
    EXPECT_TRUE(QFile::exists(file));
    settleDeletions();
    EXPECT_TRUE(rowTitles(view.get()).isEmpty());
    EXPECT_FALSE(child<QWidget>(view.get(), "emptyState")->isHidden());

    child<QPushButton>(view.get(), "newGuide")->click();
    EXPECT_EQ(created, 1);

    // An entry that cannot be reached says so in red above the list.
    remember({"Gone"});
    QFile::remove(*recorder->destination());
    auto again = organizer();
    child<QPushButton>(again.get(), "edit")->click();
    QLabel* problem = child<QLabel>(again.get(), "problem");
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text(), "This guide is unavailable. Use Open guide to locate it again.");
}

TEST_F(GuidesPage, WorkspaceFollowsTheFlagWithFreshViews)
{
    remember({"Kept"});
    StepGuideWorkspace workspace(*recorder, editorServices(), [] {}, [] {});
    ASSERT_NE(qobject_cast<StepGuideOrganizer*>(workspace.currentWidget()), nullptr);
    QTest::keyClicks(child<QLineEdit>(workspace.currentWidget(), "searchGuides"), "Kep");

    child<QPushButton>(workspace.currentWidget(), "edit")->click();
    auto* shown = qobject_cast<StepGuideEditor*>(workspace.currentWidget());
    ASSERT_NE(shown, nullptr);
    child<QPushButton>(shown, "branding")->click();
    EXPECT_TRUE(shown->showsBranding());

    // "All guides" comes back to an organizer with an empty search; the guide stays open.
    child<QPushButton>(shown, "allGuides")->click();
    settleDeletions();
    ASSERT_NE(qobject_cast<StepGuideOrganizer*>(workspace.currentWidget()), nullptr);
    EXPECT_EQ(child<QLineEdit>(workspace.currentWidget(), "searchGuides")->text(), QString());
    EXPECT_EQ(recorder->guide().title, "Kept");

    recorder->setShowingEditor(true);
    shown = qobject_cast<StepGuideEditor*>(workspace.currentWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->showsBranding());
    EXPECT_EQ(shown->draftTitle(), "Kept");
    EXPECT_EQ(workspace.count(), 1) << "the old view is gone after the switch";
}

TEST_F(GuidesPage, ToolbarFollowsTheGuide)
{
    const struct {
        int steps;
        bool exports;
    } cases[] = {{0, false}, {2, true}};
    consent.setEnabled(true);
    for (const auto& c : cases) {
        opened(QStringLiteral("Toolbar%1.kelvguide").arg(c.steps), titled("Toolbar", c.steps));
        auto view = editor();
        EXPECT_EQ(child<QPushButton>(view.get(), "export")->isEnabled(), c.exports) << c.steps;
        EXPECT_EQ(child<QPushButton>(view.get(), "draftInstructions")->isEnabled(), c.exports) << c.steps;
        EXPECT_TRUE(child<QPushButton>(view.get(), "addSteps")->isEnabled()) << c.steps;
        EXPECT_TRUE(child<QPushButton>(view.get(), "undoRemove")->isHidden());
    }
    // The export items, in order.
    auto view = editor();
    QStringList items;
    for (QAction* action : child<QPushButton>(view.get(), "export")->menu()->actions())
        items << action->text();
    EXPECT_EQ(items, QStringList({"PDF document…", "HTML web guide…", "Markdown + images…"}));
    menuItem(child<QPushButton>(view.get(), "addSteps"), "Continue recording…")->trigger();
    EXPECT_EQ(continued, 1);
}

TEST_F(GuidesPage, UndoRemovePutsTheStepBackAtItsIndexOrLast)
{
    for (const int removed : {0, 1, 3}) {
        opened(QStringLiteral("Undo%1.kelvguide").arg(removed), titled("Undo", 4));
        auto view = editor();
        const QUuid id = recorder->guide().steps[removed].id;
        recorder->removeStep(id);
        QPushButton* undo = child<QPushButton>(view.get(), "undoRemove");
        EXPECT_FALSE(undo->isHidden());
        undo->click();
        EXPECT_TRUE(undo->isHidden());
        ASSERT_EQ(recorder->guide().steps.size(), 4);
        EXPECT_EQ(recorder->guide().steps[removed].id, id);
    }
    // The list has become shorter since: the step goes last.
    opened(QStringLiteral("Shorter.kelvguide"), titled("Shorter", 4));
    auto view = editor();
    const QUuid last = recorder->guide().steps[3].id;
    recorder->removeStep(last);
    StepGuide shorter = recorder->guide();
    shorter.steps.removeFirst();
    shorter.steps.removeFirst();
    recorder->setGuide(shorter);
    child<QPushButton>(view.get(), "undoRemove")->click();
    ASSERT_EQ(recorder->guide().steps.size(), 2);
    EXPECT_EQ(recorder->guide().steps.last().id, last);
}

TEST_F(GuidesPage, RenameIsEnabledOnlyForAnotherTitleAndTypingIsCut)
{
    opened(QStringLiteral("Title.kelvguide"), titled("Billing setup", 1));
    auto view = editor();
    QLineEdit* title = child<QLineEdit>(view.get(), "title");
    QPushButton* rename = child<QPushButton>(view.get(), "rename");
    EXPECT_EQ(title->text(), "Billing setup");
    EXPECT_FALSE(rename->isEnabled());
    QTest::keyClick(title, Qt::Key_Space);
    EXPECT_TRUE(rename->isEnabled()) << "one added space is another title";
    QTest::keyClick(title, Qt::Key_Backspace);
    EXPECT_FALSE(rename->isEnabled());

    // Typing past 100 characters keeps the first 100, counted as the user sees them.
    title->clear();
    QTest::keyClicks(title, QString(99, QLatin1Char('a')));
    title->insert(QStringLiteral("e\u0301🙂x")); // a paste: the accent joins its letter
    EXPECT_EQ(title->text(), QString(99, QLatin1Char('a')) + QStringLiteral("e\u0301"));

    // Return renames, and the file follows the title.
    title->setText(QStringLiteral("Billing"));
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(recorder->guide().title, "Billing");
    EXPECT_EQ(QFileInfo(*recorder->destination()).fileName(), "Billing.kelvguide");
    EXPECT_FALSE(rename->isEnabled());

    // A title changed elsewhere replaces what was typed.
    QTest::keyClicks(title, " draft");
    opened(QStringLiteral("Other.kelvguide"), titled("Other guide", 1));
    EXPECT_EQ(title->text(), "Other guide");
}

TEST_F(GuidesPage, DraftingFollowsTheSharedSettingAndTheModel)
{
    opened(QStringLiteral("Draft.kelvguide"), titled("Draft", 2));
    StepGuide recorded = recorder->guide();
    for (GuideStep& step : recorded.steps)
        step.actionEvidence = QStringLiteral("Action: click");
    recorder->setGuide(recorded);
    auto view = editor();
    QCheckBox* toggle = child<QCheckBox>(view.get(), "intelligence");
    QPushButton* draft = child<QPushButton>(view.get(), "draftInstructions");
    EXPECT_EQ(toggle->text(), "Use Local AI for guide instructions");
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(draft->isEnabled()) << "the toggle is off";

    // Another switch of the same setting moves this one.
    consent.setEnabled(true);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(draft->isEnabled());

    draft->click();
    ASSERT_TRUE(recorder->drafting());
    EXPECT_TRUE(draft->isHidden());
    EXPECT_FALSE(child<QPushButton>(view.get(), "cancelDrafting")->isHidden());
    ASSERT_TRUE(waitUntil([&] { return model.calls.size() == 1; }));
    toggle->click();
    EXPECT_FALSE(defaults.boolean(IntelligenceConsent::key));
    EXPECT_TRUE(model.calls[0].cancelled) << "switching off cancels drafting";
    ASSERT_TRUE(waitUntil([&] { return !recorder->drafting(); }));
    EXPECT_FALSE(draft->isHidden());

    // A model that cannot be used explains itself and keeps drafting off, toggle or not.
    consent.setEnabled(true);
    unavailable = QStringLiteral("No local AI model server answers on this computer.");
    auto other = editor();
    QLabel* reason = child<QLabel>(other.get(), "availability");
    EXPECT_FALSE(reason->isHidden());
    EXPECT_EQ(reason->text(), *unavailable);
    EXPECT_FALSE(child<QPushButton>(other.get(), "draftInstructions")->isEnabled());
}

TEST_F(GuidesPage, SaveShortcutSavesAndSaysSo)
{
    const QString at = opened(QStringLiteral("Saved.kelvguide"), titled("Saved", 1));
    auto view = editor();
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QFile::remove(at);
    QLineEdit* title = child<QLineEdit>(view.get(), "title");
    title->setFocus();
    QTest::keySequence(title, QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(child<QLabel>(view.get(), "status")->text(), "Guide saved. Autosave is on.");
    EXPECT_EQ(readGuide(at).title, "Saved");
}

TEST_F(GuidesPage, RecordingDisablesTheWholeEditorWhileItKeepsUpdating)
{
    begin(0);
    auto view = editor();
    QWidget* column = child<QWidget>(view.get(), "editorColumn");
    EXPECT_FALSE(column->isEnabled());
    EXPECT_FALSE(child<QPushButton>(view.get(), "export")->isEnabledTo(column));
    for (QWidget* control : column->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control)) {
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        }
    }

    act();
    releaseAndSettle();
    EXPECT_EQ(recorder->guide().steps.size(), 1);
    EXPECT_TRUE(child<QPushButton>(view.get(), "export")->isEnabledTo(column)) << "updated while disabled";
    recorder->finishRecording();
    ASSERT_TRUE(waitUntil([&] { return !recorder->recording(); }));
    EXPECT_TRUE(column->isEnabled());
}

TEST_F(GuidesPage, EveryChangeReachesTheFileTheLatestLast)
{
    const QString at = opened(QStringLiteral("Typed.kelvguide"), titled("Typed", 3));
    auto view = editor();
    StepGuide guide = recorder->guide();
    for (const char* text : {"C", "Cl", "Cli", "Click Save."}) {
        guide.steps[1].instruction = QString::fromUtf8(text);
        recorder->setGuide(guide);
    }
    recorder->finishWrites();
    EXPECT_EQ(readGuide(at).steps[1].instruction, "Click Save.");

    // A save that fails says why, and editing goes on.
    QDir().mkdir(path("gone"));
    const QString inside = path("gone/Inside.kelvguide");
    opened(QStringLiteral("gone/Inside.kelvguide"), titled("Inside", 1));
    // The editor writes the guide it now shows: that write must not meet the removal.
    recorder->finishWrites();
    ASSERT_TRUE(QDir(path("gone")).removeRecursively());
    guide = recorder->guide();
    guide.steps[0].instruction = QStringLiteral("Lost folder.");
    recorder->setGuide(guide);
    recorder->finishWrites();
    ASSERT_TRUE(waitUntil([&] { return !recorder->problem().isEmpty(); }));
    EXPECT_TRUE(recorder->problem().startsWith(QStringLiteral("Guide could not be saved. ")));
    EXPECT_FALSE(child<QLabel>(view.get(), "problem")->isHidden());
    EXPECT_FALSE(QFile::exists(inside));
}

// A rename right after an edit: the edit still on its way to the old file must not bring that
// file back after the move, and the renamed file carries the edit.
TEST_F(GuidesPage, ARenameRightAfterAnEditLeavesNoOldFileBehind)
{
    // Large pictures keep the edit's write busy while the rename runs.
    StepGuide big = titled("Before", 0);
    for (int i = 0; i < 6; ++i) {
        QImage noise(900, 700, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 37 + y * 11 + i) % 256, (x * y + i) % 256, (x ^ y) % 256));
        big.steps.append(GuideStep(QStringLiteral("Step %1").arg(i + 1), GuideFixtures::png(noise), {0.5, 0.5}));
    }
    const QString old = opened(QStringLiteral("Before.kelvguide"), big);
    auto view = editor();
    StepGuide edited = recorder->guide();
    edited.steps[0].instruction = QStringLiteral("Edited just before the rename.");
    recorder->setGuide(edited);
    QLineEdit* title = child<QLineEdit>(view.get(), "title");
    title->setText(QStringLiteral("After"));
    QTest::keyClick(title, Qt::Key_Return);
    const QString renamed = path(QStringLiteral("After.kelvguide"));
    EXPECT_EQ(*recorder->destination(), renamed);
    // Every write the recorder queued has ended once it is gone.
    view.reset();
    recorder.reset();
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_EQ(readGuide(renamed).steps[0].instruction, "Edited just before the rename.");
}

TEST_F(GuidesPage, OpeningAnotherGuideNeverWritesItOverTheOldFile)
{
    const QString first = opened(QStringLiteral("First.kelvguide"), titled("First", 2));
    const QString second = path(QStringLiteral("Second.kelvguide"));
    writeGuide(second, titled("Second", 3));
    auto view = editor();
    StepGuide edited = recorder->guide();
    edited.steps[0].instruction = QStringLiteral("Edited in the first guide.");
    recorder->setGuide(edited);
    recorder->open(second);
    StepGuide secondEdited = recorder->guide();
    secondEdited.steps[2].instruction = QStringLiteral("Edited in the second guide.");
    recorder->setGuide(secondEdited);
    recorder->finishWrites();

    const StepGuide onDisk = readGuide(first);
    EXPECT_EQ(onDisk.title, "First");
    EXPECT_EQ(onDisk.steps.size(), 2);
    EXPECT_EQ(onDisk.steps[0].instruction, "Edited in the first guide.");
    const StepGuide secondOnDisk = readGuide(second);
    EXPECT_EQ(secondOnDisk.title, "Second");
    EXPECT_EQ(secondOnDisk.steps[2].instruction, "Edited in the second guide.");
}

} // namespace

// The writer on its own: the newest guide of a file wins, files never mix, and a caller that
// waits hears of failure.
TEST(GuideFileWriterTest, LatestWinsPerFileAndWaitersGetTheOutcome)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.kelvguide");
    const QString b = dir.filePath("b.kelvguide");
    QList<QString> errors;
    {
        GuideFileWriter writer;
        QObject::connect(&writer, &GuideFileWriter::finished,
                         [&](const QString&, quint64, const QString& error) { errors << error; });
        StepGuide guide = GuideFixtures::guideWithSteps(2);
        for (int i = 0; i < 50; ++i) {
            guide.title = QStringLiteral("A %1").arg(i);
            writer.submit(a, guide);
            guide.title = QStringLiteral("B %1").arg(i);
            writer.submit(b, guide);
        }
        guide.title = QStringLiteral("A waited");
        EXPECT_EQ(writer.write(a, guide), std::nullopt);
        EXPECT_EQ(GuideFile::read(a, RegularFile::RefuseLinks).title, "A waited");

        const std::optional<QString> failed = writer.write(dir.filePath("missing/c.kelvguide"), guide);
        EXPECT_TRUE(failed.has_value());
        // A guide an open would refuse is never written.
        StepGuide refused = guide;
        refused.steps[0].click = QPointF(2, 0);
        EXPECT_TRUE(writer.write(a, refused).has_value());
        ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
        writer.submit(b, guide); // still queued when the writer goes: written before it does
    }
    EXPECT_EQ(GuideFile::read(a, RegularFile::RefuseLinks).title, "A waited");
    EXPECT_EQ(GuideFile::read(b, RegularFile::RefuseLinks).title, "A waited");
    for (const QString& error : errors)
        EXPECT_EQ(error, QString());
}
