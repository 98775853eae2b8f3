#pragma once

#include <QObject>

// System-wide hot keys: a key combination that reaches Kelvoran whichever application has
// the keyboard. Keys are X key symbols and modifiers X core modifier masks; Caps Lock and
// Num Lock never matter.
class GlobalHotkeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Takes the combination under `id`, replacing what `id` held. False when the desktop
    // refuses it, most often because another program holds the same combination.
    virtual bool grab(int id, quint32 keysym, quint32 modifiers) = 0;
    virtual void release(int id) = 0;

signals:
    // Emitted on the main thread when a grabbed combination is pressed.
    void pressed(int id);
};
