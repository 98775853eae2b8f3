#include "capture/quelno_demo_mode.h"

#include "capture/demo_badge.h"
#include "platform/settings_defaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

QuelnoDemoMode& QuelnoDemoMode::shared()
{
    static QuelnoDemoMode* instance = [] {
        SettingsDefaults defaults;
        return new QuelnoDemoMode(defaults); // lives as long as the process
    }();
    return *instance;
}

QuelnoDemoMode::QuelnoDemoMode(const Defaults& defaults, QObject* parent)
    : QObject(parent), enabled_(defaults.boolean(QStringLiteral("DemoMode")))
{
}

QuelnoDemoMode::~QuelnoDemoMode()
{
    for (const QPointer<DemoBadge>& badge : badges_)
        delete badge.data();
}

QList<DemoBadge*> QuelnoDemoMode::badges() const
{
    QList<DemoBadge*> result;
    for (const QPointer<DemoBadge>& badge : badges_) {
        if (badge)
            result.append(badge.data());
    }
    return result;
}

void QuelnoDemoMode::start()
{
    if (!enabled_ || started_)
        return;
    started_ = true;
    for (QWindow* window : QGuiApplication::allWindows())
        apply(window);
    // Windows made later are let in when they first show.
    qApp->installEventFilter(this);
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, &QuelnoDemoMode::screensChanged);
    connect(app, &QGuiApplication::screenRemoved, this, &QuelnoDemoMode::screensChanged);
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::availableGeometryChanged, this, &QuelnoDemoMode::screensChanged);
    rebuildBadges();
}

void QuelnoDemoMode::apply(QWindow* window)
{
    if (!enabled_ || !window)
        return;
    if (!window->property(AppWindows::shareableProperty).toBool())
        window->setProperty(AppWindows::shareableProperty, true);
}

void QuelnoDemoMode::rebuildBadges()
{
    for (const QPointer<DemoBadge>& badge : badges_) {
        if (badge) {
            badge->close();
            badge->deleteLater();
        }
    }
    badges_.clear();
    if (!enabled_)
        return;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* badge = new DemoBadge(screen);
        badge->winId(); // the window must exist to be marked
        apply(badge->windowHandle());
        badge->show();
        badge->raise();
        badges_.append(badge);
    }
}

bool QuelnoDemoMode::isCapturable(const AppWindow& window) const
{
    return enabled_ && !window.panel && window.level == 0 && window.titled && !window.sheet;
}

bool QuelnoDemoMode::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::PlatformSurface) {
        if (auto* window = qobject_cast<QWindow*>(watched))
            apply(window);
    }
    return QObject::eventFilter(watched, event);
}

void QuelnoDemoMode::screensChanged()
{
    for (QScreen* screen : QGuiApplication::screens()) {
        connect(screen, &QScreen::availableGeometryChanged, this, &QuelnoDemoMode::screensChanged, Qt::UniqueConnection);
    }
    rebuildBadges();
}
