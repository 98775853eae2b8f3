#pragma once

#include <QString>

class QFormLayout;
class QGroupBox;
class QLabel;
class QToolButton;
class QWidget;

// The pieces the inspector's grouped forms are made of.
namespace InspectorSection {

// A section of a grouped form: a group box, titled unless `title` is empty, whose rows are
// laid out by the form layout it returns in `rows`.
QGroupBox* make(const QString& objectName, const QString& title, QFormLayout*& rows, QWidget* parent);
// Quieter text that wraps: in the secondary colour, and in the caption font when `caption`.
QLabel* note(const QString& objectName, const QString& text, bool caption, QWidget* parent);
// A button in the editor's chip look.
QToolButton* button(const QString& objectName, const QString& text, QWidget* parent);

} // namespace InspectorSection
