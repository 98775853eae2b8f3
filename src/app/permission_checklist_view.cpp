#include "app/permission_checklist_view.h"

#include "app/settings_form_view.h"
#include "capture/capture_permission.h"
#include "platform/media_access.h"
#include "recognition/sheet_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A row's state: green with a check mark when allowed, quiet otherwise.
void showState(QLabel* label, const QString& text)
{
    const bool allowed = text == u"Allowed";
    label->setText(allowed ? QStringLiteral("✓ ") + text : text);
    label->setForegroundRole(allowed ? QPalette::NoRole : QPalette::PlaceholderText);
    QPalette palette = label->palette();
    if (allowed)
        palette.setColor(QPalette::WindowText, QColor(0x2e, 0xa0, 0x43));
    label->setPalette(palette);
}

MediaType mediaType(int permission)
{
    return permission == CapturePermission::camera ? MediaType::video : MediaType::audio;
}

} // namespace

PermissionChecklistView::PermissionChecklistView(MediaAccess* media, std::function<void()> screenProbe, QWidget* parent)
    : QScrollArea(parent), media_(media), screenProbe_(std::move(screenProbe))
{
    using SheetText::Style;
    QVBoxLayout* page = &SettingsForm::page(*this);

    page->addWidget(SheetText::label(QStringLiteral("Ready before your first capture"), Style::title2, false));
    page->addWidget(SheetText::label(
        QStringLiteral("Your desktop session and user groups grant access, not the installation. Review access here before "
                       "you capture. Camera and microphone are optional."),
        Style::body, true));

    auto addRow = [this](QVBoxLayout* layout, CapturePermission permission, const QString& description, Row& row) {
        auto* head = new QHBoxLayout;
        QLabel* title = SheetText::label(permission.title(), Style::headline, false);
        title->setWordWrap(false);
        head->addWidget(title);
        head->addStretch();
        row.state = SheetText::label({}, Style::caption, true);
        row.state->setObjectName(permission.rawValue());
        row.state->setWordWrap(false);
        head->addWidget(row.state);
        layout->addLayout(head);
        layout->addWidget(SheetText::label(description, Style::body, true));
        row.button = new QPushButton(QStringLiteral("How to allow…"));
        layout->addWidget(row.button, 0, Qt::AlignLeft);
        // Linux has no privacy pane to open: the step that grants the access is shown instead.
        connect(row.button, &QPushButton::clicked, this, [this, permission, &row] {
            const MediaType type = mediaType(permission.value());
            if (permission.value() != CapturePermission::screenRecording && media_
                && media_->authorizationStatus(type) == AuthorizationStatus::notDetermined) {
                media_->requestAccess(type);
                refresh();
                return;
            }
            issue_->setText(permission.errorDescription());
            issue_->show();
        });
    };

    QVBoxLayout* screen = SettingsForm::section(QStringLiteral("Screen capture"), *page);
    addRow(screen, CapturePermission::screenRecording,
           QStringLiteral("Needed for screenshots and screen recordings, including computer audio."), screen_);
    unavailable_ = SheetText::label(QStringLiteral("The screen capture service could not be checked. Try Check permissions "
                                                   "again. This does not necessarily mean access was denied."),
                                    Style::caption, true);
    screen->addWidget(unavailable_);
    screen->addWidget(SheetText::label(QStringLiteral("If you just enabled access, you may need to log in again or reopen "
                                                      "Kelvoran. Return here to check again. This check does not record your screen."),
                                       Style::caption, true));

    QVBoxLayout* inputs = SettingsForm::section(QStringLiteral("Optional recording inputs"), *page);
    addRow(inputs, CapturePermission::microphone, QStringLiteral("Record your voice using a microphone or headset."), microphone_);
    addRow(inputs, CapturePermission::camera, QStringLiteral("Add your webcam or a compatible connected camera."), camera_);
    inputs->addWidget(SheetText::label(
        QStringLiteral("You can leave these off for screenshots and screen-only recording. Access does not guarantee that a "
                       "device is connected; check your selected inputs before recording."),
        Style::caption, true));

    auto* again = new QPushButton(QStringLiteral("Check permissions again"));
    connect(again, &QPushButton::clicked, this, &PermissionChecklistView::refresh);
    page->addWidget(again, 0, Qt::AlignLeft);
    page->addWidget(SheetText::label(
        QStringLiteral("Choose Done to continue. You can revisit this checklist in Settings → Permissions."), Style::caption, true));
    issue_ = SheetText::label({}, Style::body, false);
    QPalette red = issue_->palette();
    red.setColor(QPalette::WindowText, QColor(0xd0, 0x30, 0x30));
    issue_->setPalette(red);
    issue_->hide();
    page->addWidget(issue_);
    page->addStretch();
    refresh();
}

QString PermissionChecklistView::screenState() const
{
    return screen_.state->text().remove(QStringLiteral("✓ "));
}

void PermissionChecklistView::refresh()
{
    QString state = QStringLiteral("Not checked");
    bool unavailable = false;
    if (screenProbe_) {
        try {
            screenProbe_();
            state = QStringLiteral("Allowed");
        } catch (const CapturePermission& refused) {
            state = refused.value() == CapturePermission::screenRecording ? QStringLiteral("Access not confirmed")
                                                                          : QStringLiteral("Could not verify access");
            unavailable = refused.value() != CapturePermission::screenRecording;
        } catch (...) {
            state = QStringLiteral("Could not verify access");
            unavailable = true;
        }
    }
    showState(screen_.state, state);
    unavailable_->setVisible(unavailable);
    showDevice(microphone_, CapturePermission::microphone);
    showDevice(camera_, CapturePermission::camera);
}

void PermissionChecklistView::showDevice(Row& row, int permission)
{
    if (!media_) {
        showState(row.state, QStringLiteral("Not checked"));
        return;
    }
    switch (media_->authorizationStatus(mediaType(permission))) {
    case AuthorizationStatus::notDetermined:
        showState(row.state, QStringLiteral("Not requested"));
        row.button->setText(QStringLiteral("Allow…"));
        return;
    case AuthorizationStatus::restricted:
        showState(row.state, QStringLiteral("Restricted by this computer"));
        break;
    case AuthorizationStatus::denied:
        showState(row.state, QStringLiteral("Not allowed"));
        break;
    case AuthorizationStatus::authorized:
        showState(row.state, QStringLiteral("Allowed"));
        break;
    }
    row.button->setText(QStringLiteral("How to allow…"));
}
