#include "video-editor/inspector_section_view.h"

#include "widgets/editor_action_style.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace InspectorSection {

QGroupBox* make(const QString& objectName, const QString& title, QFormLayout*& rows, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    rows = new QFormLayout(box);
    rows->setRowWrapPolicy(QFormLayout::WrapLongRows);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setVerticalSpacing(8);
    return box;
}

QLabel* note(const QString& objectName, const QString& text, bool caption, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    if (caption) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

QToolButton* button(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    EditorActionStyle::attach(button, false);
    return button;
}

} // namespace InspectorSection
