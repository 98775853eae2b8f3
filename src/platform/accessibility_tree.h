#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

// What Kelvoran tells apart of a control's role; every other role is `other`.
enum class AccessibleRole {
    other,
    button,       // push and toggle buttons
    checkBox,
    radioButton,
    comboBox,
    menuItem,     // also check and radio menu items
    link,
    textField,    // a single-line editable text
    textArea,     // a multi-line editable text
    passwordText, // a protected field: its text is never read
};

// One element of another application's accessibility tree. Every read asks the application
// afresh; a read that fails or times out gives the empty value, never an error.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    virtual AccessibleRole role() const = 0;
    virtual QString name() const = 0;
    virtual QString description() const = 0;
    // The element that labels this one (its title element), when there is one.
    virtual std::shared_ptr<AccessibleElement> labelledBy() const = 0;
    virtual std::shared_ptr<AccessibleElement> parent() const = 0;
    // Its rectangle on screen in global pixels, top-left origin.
    virtual std::optional<QRectF> extents() const = 0;
    // The text it shows, or its name when it offers no text: at least the first
    // `characters` user-perceived characters of it, perhaps more.
    virtual QString value(qsizetype characters) const = 0;
    virtual bool sameElement(const AccessibleElement& other) const = 0;
};

using AccessibleElementPtr = std::shared_ptr<AccessibleElement>;

// The accessibility trees of the other applications on the desktop. Lives on the main thread.
class AccessibilityTree {
public:
    virtual ~AccessibilityTree() = default;

    // The deepest element at `point` (global pixels) in the top-level window `windowFrame`
    // of process `processID`; nothing when there is none or it cannot be read, and always
    // for Kelvoran's own windows.
    virtual AccessibleElementPtr elementAt(QPointF point, qint64 processID, const QRectF& windowFrame) = 0;
    // The element of another application that has the keyboard focus, while it still has it
    // and is on screen; nothing otherwise. Known only between the two calls below.
    virtual AccessibleElementPtr focusedElement() = 0;
    virtual void startFollowingFocus() = 0;
    virtual void stopFollowingFocus() = 0;
};
