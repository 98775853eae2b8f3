#include "app/settings_view.h"

#include "app/app_model.h"
#include "app/general_settings_view.h"
#include "capture/permission_checklist_view.h"
#include "app/settings_keys.h"
#include "app/shortcuts_settings_view.h"
#include "app/stream_deck_settings_view.h"
#include "platform/defaults.h"
#include "widgets/sheet_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The picker's segments: title and section value, in display order.
struct Segment {
    const char* title;
    int section;
};
constexpr Segment segments[] = {{"Permissions", 4}, {"General", 0}, {"Shortcuts", 1}, {"Stream Deck", 2}};

} // namespace

SettingsView::SettingsView(AppModel& model, Services services, QWidget* parent) : QDialog(parent), model_(model)
{
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(620, 570);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 24, 24, 24);
    header->addWidget(SheetText::label(QStringLiteral("Settings"), SheetText::Style::title2, false));
    header->addStretch();
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &SettingsView::finish);
    header->addWidget(done);

    picker_ = new QTabBar;
    picker_->setAccessibleName(QStringLiteral("Settings section"));
    picker_->setExpanding(true);
    picker_->setDrawBase(false);
    for (const Segment& segment : segments)
        picker_->setTabData(picker_->addTab(QString::fromLatin1(segment.title)), segment.section);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(24, 0, 24, 16);
    pickerRow->addWidget(picker_);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    stack_ = new QStackedWidget;
    empty_ = new QWidget;
    stack_->addWidget(empty_);
    tabs_.insert(0, new GeneralSettingsView(model, services, [this] { finish(); }));
    tabs_.insert(1, new ShortcutsSettingsView(model, services.hotkeys));
    tabs_.insert(2, new StreamDeckSettingsView);
    tabs_.insert(4, services.checklist ? static_cast<QWidget*>(new PermissionChecklistView(*services.checklist))
                                       : new QWidget);
    // The sheet has a fixed size; a tab taller than it scrolls instead of being squeezed.
    for (auto [section, tab] : tabs_.asKeyValueRange()) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(tab);
        scroll->viewport()->setAutoFillBackground(false);
        tab->setAutoFillBackground(false);
        stack_->addWidget(scroll);
        scrolls_.insert(section, scroll);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addLayout(pickerRow);
    layout->addWidget(divider);
    layout->addWidget(stack_, 1);

    connect(picker_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            model_.setSettingsSection(picker_->tabData(index).toInt());
    });
    connect(&model_, &AppModel::settingsSectionChanged, this, &SettingsView::showSection);
    showSection();
}

QWidget* SettingsView::shownContent() const
{
    auto* shown = qobject_cast<QScrollArea*>(stack_->currentWidget());
    return shown ? shown->widget() : nullptr;
}

void SettingsView::showSection()
{
    const int section = model_.settingsSection();
    int index = -1;
    for (int i = 0; i < picker_->count(); ++i)
        if (picker_->tabData(i).toInt() == section)
            index = i;
    {
        const QSignalBlocker quiet(picker_);
        // A value outside the table selects no segment and shows nothing.
        picker_->setCurrentIndex(index);
    }
    QWidget* scroll = scrolls_.value(section);
    stack_->setCurrentWidget(scroll ? scroll : empty_);
    if (section == 4)
        viewedPermissions_ = true;
}

void SettingsView::finish()
{
    if (viewedPermissions_)
        model_.defaults().setBool(SettingsKeys::permissionChecklistReviewedV2, true);
    model_.setShowSettings(false);
    dismiss();
}

void SettingsView::dismiss()
{
    if (closed_)
        return;
    closed_ = true;
    QDialog::reject();
}

void SettingsView::reject()
{
    finish();
}
