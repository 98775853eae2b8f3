#include "app/update_controls_view.h"

#include "app/quelno_updater.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UpdateControlsView::UpdateControlsView(QuelnoUpdater& updater, QWidget* parent) : QWidget(parent), updater_(updater)
{
    using SheetText::Style;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    status_ = SheetText::label({}, Style::body, false);
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(status_);
    link_ = new QLabel;
    link_->setObjectName(QStringLiteral("releasePage"));
    link_->setTextFormat(Qt::RichText);
    link_->setOpenExternalLinks(true);
    layout->addWidget(link_);
    automatic_ = new QCheckBox(QStringLiteral("Automatically check for updates"));
    automatic_->setObjectName(QStringLiteral("automatic"));
    connect(automatic_, &QCheckBox::clicked, this, [this](bool on) {
        updater_.setAutomaticChecks(on);
        refresh(); // before configuration the box keeps showing the checker's value
    });
    layout->addWidget(automatic_);
    check_ = new QPushButton(QStringLiteral("Check for updates…"));
    check_->setObjectName(QStringLiteral("check"));
    connect(check_, &QPushButton::clicked, &updater_, &QuelnoUpdater::checkForUpdates);
    layout->addWidget(check_, 0, Qt::AlignLeft);
    // There is no "Install and Relaunch": the checker never installs anything.
    layout->addWidget(SheetText::label(
        QStringLiteral("Kelvoran only looks for new versions over a secure connection and links to their release page; it "
                       "never downloads or installs anything. Install a new version the way you installed Kelvoran. Your "
                       "captures stay on this computer."),
        Style::caption, true));

    for (auto changed :
         {&QuelnoUpdater::statusChanged, &QuelnoUpdater::canCheckChanged, &QuelnoUpdater::automaticChecksChanged})
        connect(&updater_, changed, this, &UpdateControlsView::refresh);
    refresh();
}

void UpdateControlsView::refresh()
{
    status_->setText(updater_.status());
    const QUrl page = updater_.releasePage();
    link_->setVisible(page.isValid());
    link_->setText(
        QStringLiteral("<a href=\"%1\">Open the release page</a>").arg(page.toString(QUrl::FullyEncoded).toHtmlEscaped()));
    automatic_->setChecked(updater_.automaticChecks());
    check_->setEnabled(updater_.canCheck());
}
