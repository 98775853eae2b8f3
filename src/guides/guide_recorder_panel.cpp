#include "guides/guide_recorder_panel.h"

#include "guides/guide_recording_controls_view.h"
#include "platform/window_visibility.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

GuideRecorderPanel::GuideRecorderPanel(StepGuideRecorder& recorder, WindowVisibility* windows)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Kelvoran step recorder"));
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(contentSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GuideRecordingControlsView(recorder, this), 0, Qt::AlignHCenter | Qt::AlignTop);
    winId();
    if (windows)
        windows->showOnAllDesktops(std::uint32_t(winId()));
}

QRect GuideRecorderPanel::placement(const QRect& screen)
{
    return QRect(QPoint(screen.left() + screenMargin, screen.bottom() + 1 - screenMargin - contentSize.height()),
                 contentSize);
}

void GuideRecorderPanel::present()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(placement(screen->geometry()));
    show();
    raise();
}
