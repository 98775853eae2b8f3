#pragma once

#include "capture/capture_source.h"
#include "guides/guide_action_context.h"
#include "platform/accessibility_tree.h"
#include "platform/key_presses.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <chrono>
#include <functional>
#include <optional>

class ScreenCapture;
struct ShareableContent;

// Turns a burst of typing into one text field of the captured area into one typing action,
// delivered after a quiet spell, and reads the context of a clicked control. Only other
// applications are watched. Lives on the main thread; keys hop to it before anything is read.
class GuideInputMonitor : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const GuideActionContext&)>;
    // Runs `call` once on the main thread after `delay`.
    using After = std::function<void(std::chrono::milliseconds delay, std::function<void()> call)>;

    // How long typing must pause before its action is delivered.
    static constexpr std::chrono::milliseconds quiet{650};

    // The services must outlive the monitor. Without `after`, Qt's timers wait.
    GuideInputMonitor(AccessibilityTree& tree, KeyPresses& keys, ScreenCapture& screen, After after = {},
                      QObject* parent = nullptr);
    ~GuideInputMonitor() override;

    // Watches keys for typing in `source`'s area; false when keys cannot be watched here.
    bool start(const CaptureSource& source, Handler handler);
    void stop();
    // Delivers the pending typing action now, when there is one and typing is enabled.
    void flush();
    // Drops the pending typing action undelivered.
    void reset();
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The context of a click at `point`, normalized to `source`'s area: the control there,
    // or a plain click when none can be read.
    GuideActionContext context(QPointF point, const CaptureSource& source) const;

    // The lookups the two above are made of.
    QRectF screenRect(const CaptureSource& source) const;
    static QString controlLabel(const AccessibleElement& element);
    // The element's context when its centre lies in `source`'s area and, for a window
    // source, no other window covers it there.
    std::optional<GuideActionContext> actionContext(const AccessibleElement& element,
                                                    const CaptureSource& source) const;

    // One key, on the main thread.
    void handleKey(const PressedKey& key);

private:
    std::optional<GuideActionContext> actionContext(const AccessibleElement& element, const CaptureSource& source,
                                                    const std::optional<ShareableContent>& windows) const;
    void schedule(const GuideActionContext& context, const AccessibleElementPtr& element);

    AccessibilityTree& tree_;
    KeyPresses& keys_;
    ScreenCapture& screen_;
    After after_;

    bool watching_ = false;
    quint64 session_ = 0;  // keys queued by an earlier start are dropped
    quint64 revision_ = 0; // the latest scheduled delivery
    std::function<void()> delivery_;
    AccessibleElementPtr pendingElement_;
    bool enabled_ = true;
    CaptureSource source_;
    Handler handler_;
};
