#include "ui/general_settings_view.h"

#include "capture/capture_permission.h"
#include "library/library.h"
#include "model/kelv_error.h"
#include "platform/defaults.h"
#include "ui/session_state.h"
#include "ui/settings_form_view.h"
#include "ui/settings_keys.h"
#include "ui/update_controls_view.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A check box that stores every change of the user under `key`.
QCheckBox* boundToggle(const QString& title, Defaults& defaults, const QString& key, bool fallback)
{
    auto* toggle = new QCheckBox(title);
    toggle->setChecked(defaults.contains(key) ? defaults.boolean(key) : fallback);
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [&defaults, key](bool on) { defaults.setBool(key, on); });
    return toggle;
}

} // namespace

GeneralSettingsView::GeneralSettingsView(Defaults& defaults, Library& library, SessionState& session,
                                         const SettingsView::Services& services,
                                         std::function<void()> checkedRecordings, QWidget* parent)
    : QScrollArea(parent), library_(library), session_(session), loginItem_(services.login),
      checkedRecordings_(std::move(checkedRecordings))
{
    QVBoxLayout* page = &SettingsForm::page(*this);
    using SheetText::Style;

    QVBoxLayout* capture = SettingsForm::section(QStringLiteral("Capture"), *page);
    capture->addWidget(
        boundToggle(QStringLiteral("Show pointer in recordings"), defaults, SettingsKeys::showCursor, true));
    include_ = boundToggle(QStringLiteral("Include Kelvoran in captures"), defaults,
                           SettingsKeys::includeKelvoranInCaptures, false);
    include_->setObjectName(QStringLiteral("includeKelvoran"));
    // The window list depends on it: read it again after every change.
    connect(include_, &QCheckBox::toggled, this,
            [this] { QMetaObject::invokeMethod(&session_, [this] { session_.refreshWindows(); }, Qt::QueuedConnection); });
    capture->addWidget(include_);
    capture->addWidget(SheetText::label(
        QStringLiteral("Keep the main window and editor visible in screenshots and recordings, including recordings made "
                       "with another app. Floating recording controls stay out of Kelvoran captures. Turn off when "
                       "finished demonstrating the app."),
        Style::caption, true));
    auto* countdown = new QComboBox;
    countdown->setObjectName(QStringLiteral("countdown"));
    countdown->addItem(QStringLiteral("None"), 0);
    countdown->addItem(QStringLiteral("3 seconds"), 3);
    countdown->addItem(QStringLiteral("5 seconds"), 5);
    countdown->setCurrentIndex(countdown->findData(int(defaults.integer(SettingsKeys::countdown))));
    connect(countdown, &QComboBox::activated, this, [&defaults, countdown](int index) {
        defaults.setInteger(SettingsKeys::countdown, countdown->itemData(index).toInt());
    });
    auto* countdownRow = new QFormLayout;
    countdownRow->addRow(QStringLiteral("Recording countdown"), countdown);
    capture->addLayout(countdownRow);

    QVBoxLayout* ai = SettingsForm::section(QStringLiteral("Local AI"), *page);
    ai->addWidget(
        boundToggle(QStringLiteral("Use Local AI text tools"), defaults, SettingsKeys::useAppleIntelligence, false));
    ai->addWidget(SheetText::label(QStringLiteral("Optional cleanup and summaries after text recognition. Runs on this "
                                                  "computer only when you click a text tool. Original text is preserved."),
                                   Style::caption, false));
    if (services.intelligenceNote)
        if (const std::optional<QString> note = services.intelligenceNote())
            ai->addWidget(SheetText::label(*note, Style::caption, true));

    QVBoxLayout* startup = SettingsForm::section(QStringLiteral("Startup"), *page);
    login_ = new QCheckBox(QStringLiteral("Open Kelvoran at login"));
    login_->setObjectName(QStringLiteral("login"));
    login_->setChecked(loginItem_ && loginItem_->enabled());
    login_->setEnabled(loginItem_.has_value());
    connect(login_, &QCheckBox::toggled, this, &GeneralSettingsView::setLogin);
    startup->addWidget(login_);

    QVBoxLayout* storage = SettingsForm::section(QStringLiteral("Storage && privacy"), *page);
    storage->addWidget(
        SheetText::label(QStringLiteral("Captures stay on this computer. Nothing is uploaded automatically."),
                         Style::body, true));
    path_ = SheetText::label({}, Style::caption, false);
    path_->setObjectName(QStringLiteral("path"));
    storage->addWidget(path_);
    storage->addWidget(
        SheetText::label(QStringLiteral("Screenshots and Recordings are saved in separate folders. Changing "
                                        "location copies your existing library and preserves the originals."),
                         Style::caption, true));
    location_ = new QPushButton;
    location_->setObjectName(QStringLiteral("location"));
    connect(location_, &QPushButton::clicked, this, [this] {
        if (library_.chooseCaptureFolder())
            session_.clearSelection();
        else if (library_.problem())
            session_.showError(*library_.problem());
    });
    reveal_ = new QPushButton(QStringLiteral("Show library in File Manager"));
    reveal_->setObjectName(QStringLiteral("reveal"));
    connect(reveal_, &QPushButton::clicked, this,
            [this] {
                if (!QDesktopServices::openUrl(QUrl::fromLocalFile(library_.root())))
                    session_.showError(QStringLiteral("No file manager could be opened. The library is in %1.")
                                           .arg(QDir::toNativeSeparators(library_.root())));
            });
    auto* recovery = new QPushButton(QStringLiteral("Check interrupted recordings"));
    recovery->setObjectName(QStringLiteral("recovery"));
    connect(recovery, &QPushButton::clicked, this, &GeneralSettingsView::checkInterruptedRecordings);
    for (QPushButton* button : {location_, reveal_, recovery})
        storage->addWidget(button, 0, Qt::AlignLeft);
    // Linux has no privacy panes to open: each button shows the step that grants the access.
    for (const CapturePermission& permission : CapturePermission::allCases()) {
        auto* button = new QPushButton(QStringLiteral("How to allow ")
                                       + QString(permission.title()).replace(u'&', QStringLiteral("&&")));
        connect(button, &QPushButton::clicked, this,
                [this, permission] { session_.showError(permission.errorDescription()); });
        storage->addWidget(button, 0, Qt::AlignLeft);
    }
    const QString version = QCoreApplication::applicationVersion();
    storage->addWidget(SheetText::label(QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("0.1") : version),
                                        Style::caption, true));

    if (services.updater)
        SettingsForm::section({}, *page)->addWidget(new UpdateControlsView(*services.updater));
    page->addStretch();

    for (auto changed : {&SessionState::busyChanged, &SessionState::recordingChanged, &SessionState::exportingChanged,
                         &SessionState::countdownChanged, &SessionState::scrollCountChanged})
        connect(&session_, changed, this, &GeneralSettingsView::refreshStates);
    connect(&library_, &Library::locationChosenChanged, this, &GeneralSettingsView::refreshStates);
    refreshStates();
}

void GeneralSettingsView::refreshStates()
{
    const SessionState& m = session_;
    include_->setEnabled(!m.busy() && !m.recording() && m.countdown() <= 0 && m.scrollCount() <= 0);
    // A running countdown does not hold the folder; an export does.
    location_->setEnabled(!m.busy() && !m.recording() && !m.exporting() && m.scrollCount() <= 0);
    const Library& library = library_;
    const bool chosen = library.locationChosen();
    path_->setText(chosen ? QDir::toNativeSeparators(library.root())
                          : QStringLiteral("Choose a capture folder before your first saved capture."));
    location_->setText(chosen ? QStringLiteral("Change capture location…") : QStringLiteral("Choose capture location…"));
    reveal_->setEnabled(chosen);
}

void GeneralSettingsView::setLogin(bool enabled)
{
    if (!loginItem_)
        return;
    try {
        loginItem_->setEnabled(enabled);
    } catch (const KelvError& e) {
        session_.showError(e.message());
    }
    // Show what the autostart folder really holds now.
    const QSignalBlocker quiet(login_);
    login_->setChecked(loginItem_->enabled());
}

void GeneralSettingsView::checkInterruptedRecordings()
{
    try {
        library_.reload();
    } catch (const std::exception& e) {
        session_.showError(QString::fromUtf8(e.what()));
        return;
    }
    checkedRecordings_();
    session_.showRecovery();
}
