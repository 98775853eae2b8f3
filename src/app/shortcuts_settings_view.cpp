#include "app/shortcuts_settings_view.h"

#include "app/app_model.h"
#include "app/hotkeys.h"
#include "app/shortcut_recorder.h"
#include "widgets/sheet_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ShortcutsSettingsView::ShortcutsSettingsView(AppModel& model, Hotkeys* hotkeys, QWidget* parent)
    : QWidget(parent),
      settings_(model.defaults(), hotkeys, [&model](const QString& message) { model.setError(message); })
{
    using SheetText::Style;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(20);
    layout->addWidget(
        SheetText::label(QStringLiteral("Click a shortcut, then press your preferred keys."), Style::body, true));
    for (int action = 0; action < Hotkeys::actionCount; ++action) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(Hotkeys::actions().at(action)));
        row->addStretch();
        auto* recorder = new ShortcutRecorder(
            settings_.keys().at(action), [this](bool listening) { settings_.setListening(listening); },
            [this, action](const Shortcut& shortcut) {
                settings_.record(action, shortcut);
                showKeys();
            });
        recorder->setFixedSize(185, 32);
        recorders_ << recorder;
        row->addWidget(recorder);
        layout->addLayout(row);
    }
    layout->addWidget(SheetText::label(
        QStringLiteral("Use Print Screen / F13 or another function key on its own, or Control, Alt, or Super with a key. "
                       "Escape cancels. Keyboard software or the desktop may reserve or remap a key."),
        Style::caption, true));
    auto* restore = new QPushButton(QStringLiteral("Restore defaults"));
    restore->setObjectName(QStringLiteral("restore"));
    connect(restore, &QPushButton::clicked, this, [this] {
        settings_.restoreDefaults();
        showKeys();
    });
    layout->addWidget(restore, 0, Qt::AlignLeft);
    layout->addStretch();
}

void ShortcutsSettingsView::showKeys()
{
    for (int action = 0; action < recorders_.size(); ++action)
        recorders_[action]->updateShortcut(settings_.keys().at(action));
}
