#include "ui/sidebar_view.h"
#include "widgets/palette_icon.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

struct PageEntry {
    const char* key;
    const char* title;
    const char* icon;
};

constexpr PageEntry pageEntries[] = {
    {"capture", "New capture", "camera"},
    {"library", "Library", "square.grid.2x2"},
    {"guides", "Step guides", "list.number"},
    {"favorites", "Favorites", "star"},
};

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* linkButton(const QString& text, const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(PaletteIcon::inked(icon), text, parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 0;"));
    return button;
}

void setSecondary(QLabel* label, qreal pointScale)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * pointScale);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
}

} // namespace

SidebarView::SidebarView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(190);
    setMaximumWidth(240);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 20);
    column->setSpacing(24);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(38, 38));
    icon->setAccessibleName(QStringLiteral("Kelvoran icon"));
    auto* name = plainLabel(QStringLiteral("Kelvoran"), this);
    QFont title = name->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    name->setFont(title);
    header->addWidget(icon);
    header->addWidget(name, 1);
    column->addLayout(header);

    auto* pageColumn = new QVBoxLayout;
    pageColumn->setSpacing(6);
    for (const PageEntry& entry : pageEntries) {
        const QString key = QString::fromLatin1(entry.key);
        auto* button =
            new QPushButton(PaletteIcon::inked(QString::fromLatin1(entry.icon)), QString::fromLatin1(entry.title), this);
        button->setObjectName(key);
        // Plain buttons, not toggles: assistive technology offers a toggle button's "toggle"
        // action, which would flip the look without opening the page. The chosen page is
        // marked by a property the model sets.
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 11px; border-radius: 9px; }"
                                             "QPushButton[current=\"true\"] { background: rgba(92, 102, 232, 33); }"));
        connect(button, &QPushButton::clicked, this, [this, key] { emit pageChosen(key); });
        if (key == u"library") {
            auto* row = new QHBoxLayout(button);
            row->setContentsMargins(11, 0, 11, 0);
            row->addStretch(1);
            libraryCount_ = plainLabel(QStringLiteral("0"), button);
            libraryCount_->setObjectName(QStringLiteral("libraryCount"));
            setSecondary(libraryCount_, 0.85);
            row->addWidget(libraryCount_);
        }
        pages_.insert(key, button);
        pageColumn->addWidget(button);
    }
    column->addLayout(pageColumn);

    recordingRow_ = new QWidget(this);
    recordingRow_->setObjectName(QStringLiteral("recordingRow"));
    auto* recording = new QVBoxLayout(recordingRow_);
    recording->setContentsMargins(14, 14, 14, 14);
    recording->setSpacing(12);
    recordingState_ = plainLabel(QString(), recordingRow_);
    recordingTime_ = plainLabel(QString(), recordingRow_);
    QFont time = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    time.setPointSizeF(QFont().pointSizeF() * 1.6);
    recordingTime_->setFont(time);
    auto* controls = new QHBoxLayout;
    pause_ = new QPushButton(QStringLiteral("Pause"), recordingRow_);
    auto* stop = new QPushButton(QStringLiteral("Stop"), recordingRow_);
    stop->setStyleSheet(QStringLiteral("color: #d12c2c;"));
    controls->addWidget(pause_);
    controls->addWidget(stop);
    recording->addWidget(recordingState_);
    recording->addWidget(recordingTime_);
    recording->addLayout(controls);
    connect(pause_, &QPushButton::clicked, this, &SidebarView::pauseRequested);
    connect(stop, &QPushButton::clicked, this, &SidebarView::stopRequested);
    recordingRow_->hide();
    column->addWidget(recordingRow_);

    column->addStretch(1);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(14);
    help_ = linkButton(QStringLiteral("Help && guides"), QStringLiteral("questionmark.circle"), this);
    recovery_ = linkButton(QString(), QStringLiteral("arrow.uturn.backward"), this);
    recovery_->setStyleSheet(recovery_->styleSheet() + QStringLiteral("color: #d97706;"));
    recovery_->hide();
    settings_ = linkButton(QStringLiteral("Settings"), QStringLiteral("gearshape"), this);
    auto* stored = plainLabel(QStringLiteral("Stored on this computer"), this);
    setSecondary(stored, 0.85);
    const QString version = QApplication::applicationVersion();
    auto* versionLabel =
        plainLabel(QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("Development") : version), this);
    versionLabel->setObjectName(QStringLiteral("version"));
    setSecondary(versionLabel, 0.8);
    footer->addWidget(help_);
    footer->addWidget(recovery_);
    footer->addWidget(settings_);
    footer->addWidget(stored);
    footer->addWidget(versionLabel);
    column->addLayout(footer);
    connect(help_, &QPushButton::clicked, this, &SidebarView::helpRequested);
    connect(recovery_, &QPushButton::clicked, this, &SidebarView::recoveryRequested);
    connect(settings_, &QPushButton::clicked, this, &SidebarView::settingsRequested);
}

void SidebarView::setHighlighted(const QString& key)
{
    highlighted_ = key;
    for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
        QPushButton* button = it.value();
        const bool current = it.key() == key;
        if (button->property("current").toBool() == current)
            continue;
        button->setProperty("current", current);
        button->setAccessibleDescription(current ? QStringLiteral("Current page") : QString());
        button->style()->unpolish(button); // the style sheet reads the property when polished
        button->style()->polish(button);
    }
}

void SidebarView::setLibraryCount(int count)
{
    libraryCount_->setText(QString::number(count));
}

void SidebarView::setRecording(bool recording, bool paused, const QString& elapsed)
{
    recordingRow_->setVisible(recording);
    recordingState_->setText(paused ? QStringLiteral("⏸ Paused") : QStringLiteral("● Recording"));
    recordingState_->setStyleSheet(paused ? QStringLiteral("color: #d97706;") : QStringLiteral("color: #d12c2c;"));
    recordingTime_->setText(elapsed);
    pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void SidebarView::setRecoveryCount(int count)
{
    recovery_->setVisible(count > 0);
    recovery_->setText(QStringLiteral("Recover recordings (%1)").arg(count));
}

void SidebarView::setHelpAvailable(bool available, const QString& why)
{
    help_->setEnabled(available);
    help_->setToolTip(why);
}

void SidebarView::setSettingsAvailable(bool available, const QString& why)
{
    settings_->setEnabled(available);
    settings_->setToolTip(why);
}
