#include "platform/x11/x11_displays.h"

#include "platform/x11/x11_errors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

QList<ShareableDisplay> listDisplays(Display* dpy, int screen, bool hasRandr, std::uint32_t* mainID)
{
    const Window root = RootWindow(dpy, screen);
    QList<ShareableDisplay> result;
    std::uint32_t primary = 0;
    if (hasRandr) {
        X11Errors::Trap trap(dpy);
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
        if (res) {
            primary = std::uint32_t(XRRGetOutputPrimary(dpy, root));
            for (int i = 0; i < res->noutput; ++i) {
                XRROutputInfo* out = XRRGetOutputInfo(dpy, res, res->outputs[i]);
                if (!out)
                    continue;
                if (out->connection == RR_Connected && out->crtc) {
                    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, out->crtc)) {
                        if (crtc->width > 0 && crtc->height > 0)
                            result.append({std::uint32_t(res->outputs[i]), QString::fromLocal8Bit(out->name),
                                           QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height))});
                        XRRFreeCrtcInfo(crtc);
                    }
                }
                XRRFreeOutputInfo(out);
            }
            XRRFreeScreenResources(res);
        }
    }
    if (result.isEmpty()) {
        // A server without RandR outputs shows one screen: the root window.
        result.append({std::uint32_t(root), QStringLiteral("screen"),
                       QRect(0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen))});
    }
    const bool primaryActive =
        std::any_of(result.begin(), result.end(), [&](const ShareableDisplay& d) { return d.displayID == primary; });
    if (mainID)
        *mainID = primaryActive ? primary : result.front().displayID;
    return result;
}
