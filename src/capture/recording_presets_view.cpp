#include "capture/recording_presets_view.h"

#include "capture/recording_presets.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

RecordingPresetsView::RecordingPresetsView(RecordingPresets& presets, Current current, Apply apply, QWidget* parent)
    : QWidget(parent), presets_(presets), current_(std::move(current)), apply_(std::move(apply))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new QToolButton;
    button_->setText(QStringLiteral("Recording presets"));
    button_->setPopupMode(QToolButton::InstantPopup);
    // The style draws the menu arrow over the text unless the button leaves room for it.
    button_->setStyleSheet(QStringLiteral("QToolButton { padding-right: 14px; }"));
    menu_ = new QMenu(button_);
    button_->setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &RecordingPresetsView::rebuildMenu);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    auto* caption = new QLabel(QStringLiteral("Format, sources, layout and clicks"));
    caption->setForegroundRole(QPalette::PlaceholderText);
    QFont font = caption->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    caption->setFont(font);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addStretch();
    rebuildMenu();
}

void RecordingPresetsView::rebuildMenu()
{
    menu_->clear();
    for (const RecordingPresets::MenuItem& item : presets_.menu()) {
        switch (item.kind) {
        case RecordingPresets::MenuItem::apply:
            menu_->addAction(item.title, this, [this, preset = *item.preset] { apply_(preset); });
            break;
        case RecordingPresets::MenuItem::divider:
            menu_->addSeparator();
            break;
        case RecordingPresets::MenuItem::saveCurrent:
            menu_->addAction(item.title, this, &RecordingPresetsView::askForName);
            break;
        case RecordingPresets::MenuItem::removeSubmenu: {
            QMenu* remove = menu_->addMenu(item.title);
            for (const RecordingPreset& preset : item.removable)
                remove->addAction(preset.name, this, [this, id = preset.id] { presets_.remove(id); });
            break;
        }
        }
    }
}

void RecordingPresetsView::askForName()
{
    auto* dialog = new QInputDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Save recording preset"));
    dialog->setLabelText(QStringLiteral("Name"));
    dialog->setTextValue(presets_.name());
    dialog->setOkButtonText(QStringLiteral("Save"));
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this](const QString& name) { presets_.save(current_(), name); });
    dialog->open();
}
