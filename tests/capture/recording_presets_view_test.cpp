// The recording presets control: its menu, the save dialog and removal.
#include "capture/recording_presets.h"
#include "capture/recording_presets_view.h"
#include "platform/memory_defaults.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

QStringList titles(const QMenu& menu)
{
    QStringList lines;
    for (const QAction* action : menu.actions())
        lines.append(action->isSeparator() ? "-" : action->text());
    return lines;
}

QAction* action(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

TEST(RecordingPresetsView, SavesUnderTheTypedNameAppliesAndRemoves)
{
    MemoryDefaults defaults;
    RecordingPresets presets(defaults);
    QList<QString> applied;
    RecordingPresetsView view(
        presets, [] { return RecordingPreset(QString(), "square", false, true, false, "screen", false); },
        [&](const RecordingPreset& p) { applied.append(p.name); });
    EXPECT_EQ(titles(*view.menu()), (QStringList{"Portrait tutorial", "Screen and webcam", "Support walkthrough", "-",
                                                 "Save current settings…"}));
    action(*view.menu(), "Screen and webcam")->trigger();
    EXPECT_EQ(applied, QList<QString>{"Screen and webcam"});

    // The dialog offers the default name first, then the one typed last.
    for (const QString& typed : {QString(" Demo "), QString("Demo")}) {
        action(*view.menu(), "Save current settings…")->trigger();
        auto* dialog = view.findChild<QInputDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Save recording preset");
        EXPECT_EQ(dialog->textValue(), typed == " Demo " ? "My recording preset" : " Demo ");
        dialog->setTextValue(typed);
        dialog->accept();
        QApplication::processEvents();
        delete view.findChild<QInputDialog*>();
        view.rebuildMenu();
    }
    EXPECT_EQ(titles(*view.menu()).mid(3),
              (QStringList{"-", "Demo", "Demo", "-", "Save current settings…", "Remove saved preset"}));
    EXPECT_EQ(presets.saved().first().format, "square");

    QMenu* remove = action(*view.menu(), "Remove saved preset")->menu();
    ASSERT_TRUE(remove);
    remove->actions().at(1)->trigger();
    ASSERT_EQ(presets.saved().size(), 1);
    view.rebuildMenu();
    EXPECT_EQ(titles(*view.menu()).mid(3),
              (QStringList{"-", "Demo", "-", "Save current settings…", "Remove saved preset"}));
    if (qEnvironmentVariableIsSet("KELVORAN_REVIEW_SHOT")) {
        view.show();
        view.grab().save(qEnvironmentVariable("KELVORAN_REVIEW_SHOT"));
    }
}

} // namespace
