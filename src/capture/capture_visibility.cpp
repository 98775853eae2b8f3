#include "capture/capture_visibility.h"

#include "capture/quelno_demo_mode.h"
#include "model/kelv_error.h"
#include "platform/defaults.h"

#include <QCoreApplication>

#include <algorithm>

namespace CaptureVisibility {

OwnProcess current(const Defaults& defaults)
{
    OwnProcess own;
    own.processID = QCoreApplication::applicationPid();
    own.bundleIdentifier = QCoreApplication::applicationName();
    own.windows = AppWindows::current();
    own.includeSetting = defaults.boolean(QStringLiteral("includeKelvoranInCaptures"));
    own.demoEnabled = QuelnoDemoMode::shared().enabled();
    return own;
}

bool includesOwnWindows(const OwnProcess& own)
{
    return own.demoEnabled || own.includeSetting;
}

bool isCapturable(const AppWindow& window, bool including)
{
    return including && !window.panel && window.level == 0 && window.titled && !window.sheet;
}

bool isOwnWindow(const ShareableWindow& window, const OwnProcess& own)
{
    if (window.owningApplication && window.owningApplication->processID == own.processID)
        return true;
    const QString bundle = window.owningApplication ? window.owningApplication->bundleIdentifier : QString();
    return bundle == own.bundleIdentifier;
}

bool isAllowed(const ShareableWindow& window, const OwnProcess& own)
{
    if (!isOwnWindow(window, own))
        return true;
    if (!window.owningApplication || window.owningApplication->processID != own.processID)
        return false; // another copy of Kelvoran
    const bool including = includesOwnWindows(own);
    return std::any_of(own.windows.begin(), own.windows.end(),
                       [&](const AppWindow& w) { return w.windowID == window.windowID && isCapturable(w, including); });
}

QList<ShareableWindow> exceptedWindows(const ShareableContent& content, const OwnProcess& own)
{
    QList<ShareableWindow> result;
    for (const ShareableWindow& w : content.windows) {
        if (isOwnWindow(w, own) && isAllowed(w, own))
            result.append(w);
    }
    return result;
}

QList<RunningApplication> excludedApplications(const ShareableContent& content, const OwnProcess& own)
{
    QList<RunningApplication> result;
    for (const RunningApplication& app : content.applications) {
        const bool sameBundle = !own.bundleIdentifier.isEmpty() && app.bundleIdentifier == own.bundleIdentifier;
        if (app.processID == own.processID || sameBundle)
            result.append(app);
    }
    if (!includesOwnWindows(own))
        return result;
    const bool listed = std::any_of(result.begin(), result.end(),
                                    [&](const RunningApplication& app) { return app.processID == own.processID; });
    if (!listed)
        throw KelvError(QStringLiteral("Kelvoran could not prepare its capture windows. Reopen the app and try again."));
    return result;
}

} // namespace CaptureVisibility
