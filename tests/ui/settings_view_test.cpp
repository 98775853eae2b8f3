// The Settings sheet: closing, its tabs and what they store.
#include "ui/settings_view.h"

#include "app/hotkeys.h"
#include "app/login_item.h"
#include "app/settings_sheet_binding.h"
#include "session_fixture.h"
#include "support/event_wait.h"
#include "support/fake_access_probes.h"
#include "support/fake_global_hotkeys.h"
#include "ui/general_settings_view.h"
#include "ui/help_view.h"
#include "ui/key_table.h"
#include "ui/settings_keys.h"
#include "ui/shortcut_recorder.h"
#include "ui/shortcuts_settings_view.h"
#include "ui/stream_deck_settings_view.h"

#include "capture/capture_permission.h"
#include "capture/permission_checklist.h"
#include "model/kelv_error.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>

namespace {

template <typename Sheet>
QList<Sheet*> shownSheets(QWidget& window)
{
    QList<Sheet*> shown;
    for (Sheet* sheet : window.findChildren<Sheet*>())
        if (sheet->isVisible())
            shown << sheet;
    return shown;
}

class SettingsSheet : public SessionFixture {
protected:
    std::unique_ptr<SettingsView> open(SettingsView::Services services = {})
    {
        return std::make_unique<SettingsView>(defaults, model->library(), session(), services);
    }
    static QPushButton* button(QWidget& in, const QString& name)
    {
        for (QPushButton* b : in.findChildren<QPushButton*>())
            if (b->objectName() == name || b->text() == name)
                return b;
        return nullptr;
    }
};

TEST_F(SettingsSheet, OnlyAClosingAfterThePermissionsTabMarksTheChecklistReviewed)
{
    const QString key = SettingsKeys::permissionChecklistReviewedV2;
    model->setShowSettings(true);
    auto view = open();
    ASSERT_EQ(view->shownContent(), view->tab(0)) << "the model starts on General";
    button(*view, "done")->click();
    EXPECT_FALSE(model->showSettings());
    EXPECT_FALSE(defaults.contains(key)) << "only General was seen";

    // Seen Permissions, then closed with Done or Escape.
    for (bool escape : {false, true}) {
        defaults.remove(key);
        model->setSettingsSection(0);
        model->setShowSettings(true);
        view = open();
        view->findChild<QTabBar*>()->setCurrentIndex(0); // "Permissions"
        EXPECT_EQ(model->settingsSection(), 4);
        EXPECT_EQ(view->shownContent(), view->tab(4));
        model->setSettingsSection(1);
        escape ? view->reject() : button(*view, "done")->click();
        EXPECT_TRUE(defaults.boolean(key)) << (escape ? "Escape" : "Done");
        EXPECT_FALSE(model->showSettings());
    }

    // Closed from elsewhere, the flag stays as it was.
    defaults.remove(key);
    model->setSettingsSection(4);
    view = open();
    view->dismiss();
    EXPECT_FALSE(defaults.contains(key));
}

TEST_F(SettingsSheet, ATabTallerThanTheSheetScrollsInsteadOfSqueezingItsRows)
{
    FakeAccessProbes probes;
    PermissionChecklist checklist(probes);
    model->setSettingsSection(4);
    SettingsView::Services services;
    services.checklist = &checklist;
    auto view = open(services);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    spin(50);
    QWidget* content = view->shownContent();
    ASSERT_EQ(content, view->tab(4));
    auto* scroll = qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(content->height(), scroll->viewport()->height()) << "the checklist is taller than the fixed sheet";
    for (const QLabel* label : content->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const int wanted = label->wordWrap() ? label->heightForWidth(label->width()) : label->minimumSizeHint().height();
        EXPECT_GE(label->height(), wanted) << label->text().toStdString();
    }
}

TEST_F(SettingsSheet, CheckingInterruptedRecordingsSwapsTheSheetForRecovery)
{
    model->setShowSettings(true);
    model->setSettingsSection(4);
    auto view = open();
    model->setSettingsSection(0);
    button(*view->tab(0), "recovery")->click();
    EXPECT_TRUE(defaults.boolean(SettingsKeys::permissionChecklistReviewedV2)) << "the checklist had been seen";
    EXPECT_FALSE(model->showSettings());
    EXPECT_TRUE(model->showRecovery());
}

TEST_F(SettingsSheet, ASectionOutsideTheTableShowsNothing)
{
    model->setSettingsSection(3);
    auto view = open();
    EXPECT_EQ(view->shownContent(), nullptr);
    model->setSettingsSection(2);
    EXPECT_EQ(view->shownContent(), view->tab(2));
}

TEST_F(SettingsSheet, TheBindingOpensOneSheetAndClearsTheFlagWhenItCloses)
{
    QWidget window;
    window.show();
    bindSettingsSheets(*model, session(), window, {});
    auto sheets = [&] { return shownSheets<SettingsView>(window); };
    model->openSettings();
    ASSERT_EQ(sheets().size(), 1);
    model->setShowSettings(true);
    EXPECT_EQ(sheets().size(), 1);
    button(*sheets()[0], "done")->click();
    EXPECT_TRUE(sheets().isEmpty());
    EXPECT_FALSE(model->showSettings());
    model->openSettings();
    ASSERT_EQ(sheets().size(), 1);
    model->setShowSettings(false);
    EXPECT_TRUE(sheets().isEmpty());
}

TEST_F(SettingsSheet, TheHelpSheetFollowsItsFlagToo)
{
    QWidget window;
    window.show();
    bindHelpSheet(*model, window);
    auto sheets = [&] { return shownSheets<HelpView>(window); };
    model->openHelp();
    ASSERT_EQ(sheets().size(), 1);
    EXPECT_EQ(sheets()[0]->selection(), "getting-started");
    sheets()[0]->select("shortcuts");
    button(*sheets()[0], "Done")->click();
    EXPECT_TRUE(sheets().isEmpty());
    EXPECT_FALSE(model->showHelp());
    model->openHelp();
    ASSERT_EQ(sheets().size(), 1);
    EXPECT_EQ(sheets()[0]->selection(), "getting-started") << "each sheet starts afresh";
    model->setShowHelp(false);
    EXPECT_TRUE(sheets().isEmpty());
}

TEST_F(SettingsSheet, AFailedLoginRegistrationTurnsTheToggleBackAndSaysWhy)
{
    QFile blocker(temp.filePath("autostart")); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem item(temp.filePath("autostart/kelvoran.desktop"), "/usr/bin/kelvoran");
    SettingsView::Services services;
    services.login = loginSwitch(item);
    auto view = open(services);
    auto* login = view->tab(0)->findChild<QCheckBox*>("login");
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->isChecked());
    login->click();
    EXPECT_FALSE(login->isChecked());
    EXPECT_TRUE(model->error().startsWith("Kelvoran could not add its login entry")) << model->error().toStdString();

    // Once the folder can be made, the toggle holds and the entry is there.
    QFile::remove(temp.filePath("autostart"));
    model->setError({});
    login->click();
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(item.enabled());
    EXPECT_TRUE(model->error().isNull());
}

TEST_F(SettingsSheet, TheGeneralTabBindsItsSettingsAndFollowsTheModel)
{
    auto view = open();
    QWidget* general = view->tab(0);
    auto* include = general->findChild<QCheckBox*>("includeKelvoran");
    auto* location = general->findChild<QPushButton*>("location");
    include->click();
    EXPECT_TRUE(defaults.boolean(SettingsKeys::includeKelvoranInCaptures));

    model->setCountdown(3);
    EXPECT_FALSE(include->isEnabled());
    EXPECT_TRUE(location->isEnabled()) << "a countdown does not hold the folder";
    model->setCountdown(0);
    model->setExporting(true);
    EXPECT_TRUE(include->isEnabled());
    EXPECT_FALSE(location->isEnabled());
    model->setExporting(false);
    EXPECT_EQ(location->text(), "Change capture location…");

    makeModel(std::nullopt);
    view = open();
    general = view->tab(0);
    EXPECT_EQ(general->findChild<QLabel*>("path")->text(), "Choose a capture folder before your first saved capture.");
    EXPECT_EQ(general->findChild<QPushButton*>("location")->text(), "Choose capture location…");
    EXPECT_FALSE(general->findChild<QPushButton*>("reveal")->isEnabled());
}

TEST_F(SettingsSheet, ShowingTheLibraryWhereNothingOpensFoldersSaysWhereItIs)
{
    // The offscreen platform opens no folders, as a desktop without xdg-open.
    auto view = open();
    auto* reveal = view->tab(0)->findChild<QPushButton*>("reveal");
    ASSERT_TRUE(reveal->isEnabled());
    reveal->click();
    EXPECT_EQ(model->error(),
              "No file manager could be opened. The library is in " + QDir::toNativeSeparators(model->library().root()) + ".");
}

TEST_F(SettingsSheet, AShortcutAnotherActionHoldsIsRefusedAndChangesNothing)
{
    FakeGlobalHotkeys grabber;
    Hotkeys hotkeys(model.get(), grabber, defaults);
    hotkeys.registerHotkeys();
    ShortcutsSettingsView tab(defaults, session(), hotkeys.registration());
    const QMap<int, FakeGlobalHotkeys::Combination> grabbed = grabber.grabbed;
    const Shortcut startRecording = tab.settings().keys().at(1);
    ASSERT_EQ(startRecording, Hotkeys::defaultShortcut(1)); // Ctrl+Alt+2

    Shortcut relabelled = startRecording;
    relabelled.label = "another label";
    for (const Shortcut& taken : {startRecording, relabelled}) {
        model->setError({});
        tab.recorder(0)->onChange(taken);
        EXPECT_EQ(model->error(), "That shortcut is already assigned to another Kelvoran action.");
        EXPECT_EQ(tab.settings().keys().at(0), Hotkeys::defaultShortcut(0));
        EXPECT_EQ(tab.recorder(0)->shortcut, Hotkeys::defaultShortcut(0));
        EXPECT_FALSE(defaults.contains(Hotkeys::settingsKey(0)));
        EXPECT_EQ(grabber.grabbed, grabbed);
    }

    // The same keys again for the same action are stored again.
    model->setError({});
    tab.recorder(1)->onChange(startRecording);
    EXPECT_TRUE(model->error().isNull());
    EXPECT_TRUE(defaults.contains(Hotkeys::settingsKey(1)));
}

TEST_F(SettingsSheet, ANewShortcutIsStoredAndRegisteredAndRestoreRemovesEveryEntry)
{
    FakeGlobalHotkeys grabber;
    Hotkeys hotkeys(model.get(), grabber, defaults);
    hotkeys.registerHotkeys();
    ShortcutsSettingsView tab(defaults, session(), hotkeys.registration());

    // Listening unregisters the hot keys; the end of it registers them again.
    tab.recorder(0)->onListeningChange(true);
    EXPECT_TRUE(grabber.grabbed.isEmpty());
    const auto f9 = Shortcut::fromKeyPress(101, Qt::NoModifier, {});
    ASSERT_TRUE(f9);
    tab.recorder(0)->onChange(*f9);
    tab.recorder(0)->onListeningChange(false);
    EXPECT_EQ(Hotkeys::shortcut(0, defaults), *f9);
    EXPECT_EQ(grabber.grabbed.value(0).keysym, *KeyTable::keysym(f9->key));
    EXPECT_EQ(tab.recorder(0)->shortcut, *f9);

    button(tab, "restore")->click();
    for (int action = 0; action < Hotkeys::actionCount; ++action)
        EXPECT_FALSE(defaults.contains("shortcut." + QString::number(action)));
    for (int action = 0; action < Hotkeys::actionCount; ++action)
        EXPECT_EQ(tab.recorder(action)->shortcut, Hotkeys::defaultShortcut(action));
    EXPECT_EQ(grabber.grabbed.value(0).keysym, *KeyTable::keysym(Hotkeys::defaultShortcut(0).key));
}

TEST_F(SettingsSheet, CopyPutsExactlyTheAddressOnTheClipboard)
{
    StreamDeckSettingsView tab;
    QGuiApplication::clipboard()->setText("earlier");
    button(tab, "kelvoran://layout?mode=pip")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kelvoran://layout?mode=pip");
    EXPECT_EQ(tab.findChildren<QPushButton*>().size(), 9);
}

} // namespace

namespace {

} // namespace

namespace {

TEST_F(SettingsSheet, AFreshSystemReadsTheRegisteredDefaults)
{
    int registered = 0;
    for (const SettingsKeys::Entry& entry : SettingsKeys::table()) {
        if (entry.source != SettingsKeys::DefaultSource::registered)
            continue;
        ++registered;
        EXPECT_FALSE(defaults.contains(entry.key)) << "nothing was stored";
        switch (entry.type) {
        case QMetaType::Bool:
            EXPECT_EQ(defaults.boolean(entry.key), entry.defaultValue.toBool()) << entry.key.toStdString();
            break;
        case QMetaType::Int:
            EXPECT_EQ(defaults.integer(entry.key), entry.defaultValue.toInt()) << entry.key.toStdString();
            break;
        default:
            EXPECT_EQ(defaults.string(entry.key), entry.defaultValue.toString()) << entry.key.toStdString();
        }
    }
    EXPECT_EQ(registered, 10);
}

} // namespace
