#pragma once

#include "capture/app_window.h"

#include <QList>
#include <QObject>
#include <QPointer>

class DemoBadge;
class Defaults;
class QWindow;

// The hidden demonstration mode, switched on by the setting "DemoMode" alone: Kelvoran's
// windows are let into its own captures and a "● Demo" badge marks every screen. Off, it
// does nothing at all.
class QuelnoDemoMode : public QObject {
public:
    // The process's instance: "DemoMode" read from the user's settings on first use.
    static QuelnoDemoMode& shared();

    explicit QuelnoDemoMode(const Defaults& defaults, QObject* parent = nullptr);
    ~QuelnoDemoMode() override;

    bool enabled() const { return enabled_; }
    QList<DemoBadge*> badges() const;

    // Lets every window in, follows new windows and screens, shows the badges.
    void start();
    // Lets one window into captures.
    void apply(QWindow* window);
    void rebuildBadges();
    bool isCapturable(const AppWindow& window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void screensChanged();

    bool enabled_ = false;
    bool started_ = false;
    QList<QPointer<DemoBadge>> badges_;
};
