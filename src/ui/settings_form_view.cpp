#include "ui/settings_form_view.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QVBoxLayout>

namespace SettingsForm {

QVBoxLayout& page(QScrollArea& area)
{
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(14);
    area.setWidget(content);
    return *layout;
}

QVBoxLayout* section(const QString& title, QVBoxLayout& page)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    page.addWidget(box);
    return layout;
}

} // namespace SettingsForm
