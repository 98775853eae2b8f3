#include "capture/permission_checklist_view.h"

#include "capture/permission_checklist.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* secondary(const QString& text, bool caption)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    if (caption) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

QVBoxLayout* section(QVBoxLayout* page, const QString& heading)
{
    auto* box = new QGroupBox(heading);
    auto* layout = new QVBoxLayout(box);
    page->addWidget(box);
    return layout;
}

} // namespace

PermissionChecklistView::PermissionChecklistView(PermissionChecklist& checklist, QWidget* parent)
    : QWidget(parent), checklist_(checklist)
{
    auto* page = new QVBoxLayout(this);

    QVBoxLayout* intro = section(page, {});
    auto* title = new QLabel(QStringLiteral("Ready before your first capture"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    intro->addWidget(title);
    intro->addWidget(secondary(QStringLiteral("Nothing is granted during installation or by a prompt: screen capture "
                                              "needs an X11 session, the camera needs your user in the video group, "
                                              "and the microphone needs a running sound server. Review access here "
                                              "before you capture. Camera and microphone are optional."),
                               false));

    QVBoxLayout* screen = section(page, QStringLiteral("Screen capture"));
    screen_ = addRow(screen, CapturePermission(CapturePermission::screenRecording).title(),
                     QStringLiteral("Needed for screenshots and screen recordings, including computer audio."));
    screen_.button->setText(QStringLiteral("How to allow…"));
    connect(screen_.button, &QPushButton::clicked, this,
            [this] { checklist_.openSettings(CapturePermission::screenRecording); });
    unavailable_ = secondary(QStringLiteral("The screen capture service could not be checked. Try Check permissions "
                                            "again. This does not necessarily mean access was denied."),
                             true);
    screen->addWidget(unavailable_);
    screen->addWidget(secondary(QStringLiteral("X11 asks for no screen permission; if the check fails, open Kelvoran "
                                               "in an X11 session. Return here to check again. This check does not "
                                               "record your screen."),
                                true));

    QVBoxLayout* inputs = section(page, QStringLiteral("Optional recording inputs"));
    microphone_ = addRow(inputs, CapturePermission(CapturePermission::microphone).title(),
                         QStringLiteral("Record your voice using a microphone or headset."));
    connect(microphone_.button, &QPushButton::clicked, this,
            [this] { checklist_.requestOrOpenSettings(CapturePermission::microphone, checklist_.microphone()); });
    camera_ = addRow(inputs, CapturePermission(CapturePermission::camera).title(),
                     QStringLiteral("Add your webcam or a compatible connected camera."));
    connect(camera_.button, &QPushButton::clicked, this,
            [this] { checklist_.requestOrOpenSettings(CapturePermission::camera, checklist_.camera()); });
    inputs->addWidget(secondary(QStringLiteral("You can leave these off for screenshots and screen-only recording. "
                                               "Access does not guarantee that a device is connected; check your "
                                               "selected inputs before recording."),
                                true));

    QVBoxLayout* last = section(page, {});
    again_ = new QPushButton(QStringLiteral("Check permissions again"));
    connect(again_, &QPushButton::clicked, this, [this] { checklist_.refresh(); });
    last->addWidget(again_, 0, Qt::AlignLeft);
    last->addWidget(
        secondary(QStringLiteral("Choose Done to continue. You can revisit this checklist in Settings → Permissions."),
                  true));
    issue_ = new QLabel;
    issue_->setWordWrap(true);
    QPalette red = issue_->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x26, 0x2b));
    issue_->setPalette(red);
    last->addWidget(issue_);
    page->addStretch();

    connect(&checklist_, &PermissionChecklist::changed, this, &PermissionChecklistView::refreshRows);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            checklist_.refresh();
    });
    refreshRows();
}

PermissionChecklistView::Row PermissionChecklistView::addRow(QVBoxLayout* section, const QString& title,
                                                             const QString& description)
{
    auto* row = new QVBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 6, 0, 6);
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(title);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    head->addWidget(name);
    head->addStretch();
    Row result;
    result.status = new QLabel;
    head->addWidget(result.status);
    row->addLayout(head);
    row->addWidget(secondary(description, false));
    result.button = new QPushButton;
    row->addWidget(result.button, 0, Qt::AlignLeft);
    section->addLayout(row);
    return result;
}

void PermissionChecklistView::showStatus(QLabel* label, const QString& text, bool allowed)
{
    // A filled check for what is allowed, an open circle for the rest.
    label->setText((allowed ? QStringLiteral("✔ ") : QStringLiteral("○ ")) + text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, allowed ? QColor(0x28, 0xa7, 0x45) : palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

void PermissionChecklistView::refreshRows()
{
    using State = ScreenAccessStatus::State;
    const State state = checklist_.screenAccess().state();
    showStatus(screen_.status, ScreenAccessStatus::label(state), state == State::allowed);
    unavailable_->setVisible(state == State::unavailable);
    const bool requesting = checklist_.requesting();
    screen_.button->setEnabled(!requesting);
    // Nothing to allow where access is there already.
    screen_.button->setVisible(state != State::allowed);
    const std::pair<Row*, AuthorizationStatus> devices[] = {{&microphone_, checklist_.microphone()},
                                                            {&camera_, checklist_.camera()}};
    for (const auto& [row, status] : devices) {
        showStatus(row->status, PermissionChecklist::statusLabel(status), status == AuthorizationStatus::authorized);
        row->button->setText(PermissionChecklist::buttonTitle(status));
        row->button->setEnabled(!requesting);
        row->button->setVisible(status != AuthorizationStatus::authorized);
    }
    // Access to a camera that is not there is no access: say what is really the case.
    if (!checklist_.cameraFound()) {
        showStatus(camera_.status, PermissionChecklist::noCameraLabel(), false);
        camera_.button->hide();
    }
    again_->setEnabled(state != State::checking);
    issue_->setText(checklist_.issue().value_or(QString()));
    issue_->setVisible(checklist_.issue().has_value());
}

void PermissionChecklistView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    checklist_.refresh();
}
