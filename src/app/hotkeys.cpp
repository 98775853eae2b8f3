#include "app/hotkeys.h"

#include "app/app_controls.h"
#include "platform/defaults.h"
#include "platform/global_hotkeys.h"
#include "ui/key_table.h"

Hotkeys::Hotkeys(AppControls* model, GlobalHotkeys& grabber, Defaults& defaults, QObject* parent)
    : QObject(parent), model_(model), grabber_(grabber), defaults_(defaults)
{
}

QString Hotkeys::failureMessage(const QStringList& refusedTitles)
{
    return QStringLiteral("Some shortcuts are already in use: ") + refusedTitles.join(QStringLiteral(", "))
           + QStringLiteral(". Choose different keys in Settings.");
}

void Hotkeys::unregisterAll()
{
    for (int ref : std::as_const(refs_))
        grabber_.release(ref);
    refs_.clear();
}

void Hotkeys::registerHotkeys()
{
    if (editingShortcut_)
        return;
    unregisterAll();
    failures_.clear();
    if (!handlerInstalled_) {
        // Queued: the action runs in a later turn of the main loop, after the key event.
        connect(
            &grabber_, &GlobalHotkeys::pressed, this, [this](int id) { perform(static_cast<quint32>(id)); },
            Qt::QueuedConnection);
        handlerInstalled_ = true;
    }
    for (int action = 0; action < actionCount; ++action) {
        const Shortcut shortcut = Hotkeys::shortcut(action, defaults_);
        const auto keysym = KeyTable::keysym(shortcut.key);
        if (keysym && grabber_.grab(action, *keysym, KeyTable::xModifiers(shortcut.modifiers)))
            refs_.append(action);
        else
            failures_.append(actions().at(action));
    }
    if (!failures_.isEmpty() && model_)
        model_->setError(failureMessage(failures_));
}

void Hotkeys::setEditing(bool editing)
{
    if (editing) {
        unregisterAll();
        editingShortcut_ = true;
    } else {
        editingShortcut_ = false;
        registerHotkeys();
    }
}

void Hotkeys::perform(quint32 action)
{
    if (editingShortcut_ || !model_)
        return;
    switch (action) {
    case 0:
        model_->takeScreenshot(std::nullopt, false, false);
        break;
    case 1:
        model_->startRecording();
        break;
    case 2:
        model_->stopRecording();
        break;
    case 3:
        model_->togglePause();
        break;
    case 4:
        if (model_->scrollCount() > 0)
            model_->addScrollFrame();
        else if (model_)
            model_->takeScreenshot(std::nullopt, false, true);
        break;
    default:
        break;
    }
}

ShortcutSettings::Registration Hotkeys::registration()
{
    QPointer<Hotkeys> self(this);
    return {[self] {
                if (self)
                    self->registerHotkeys();
            },
            [self](bool editing) {
                if (self)
                    self->setEditing(editing);
            }};
}
