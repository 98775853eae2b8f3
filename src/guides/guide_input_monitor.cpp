#include "guides/guide_input_monitor.h"

#include "capture/capture_area.h"
#include "capture/window_frame_lookup.h"
#include "model/kelv_error.h"
#include "model/text_characters.h"
#include "platform/screen_capture.h"

#include <QCoreApplication>
#include <QTimer>

#include <array>

namespace {

// Roles through which the label search climbs to the parent.
bool climbsThrough(AccessibleRole role)
{
    switch (role) {
    case AccessibleRole::button:
    case AccessibleRole::checkBox:
    case AccessibleRole::radioButton:
    case AccessibleRole::comboBox:
    case AccessibleRole::menuItem:
    case AccessibleRole::link:
    case AccessibleRole::textField:
        return true;
    default:
        return false;
    }
}

bool takesText(AccessibleRole role)
{
    return role == AccessibleRole::textField || role == AccessibleRole::textArea || role == AccessibleRole::comboBox;
}

// Words in a label that mark what a field holds as protected.
bool namesProtectedContent(const QString& label)
{
    static const std::array<QLatin1String, 6> words = {
        QLatin1String("password"),    QLatin1String("passcode"),    QLatin1String("secret"),
        QLatin1String("credit card"), QLatin1String("card number"), QLatin1String("security code"),
    };
    const QString lower = label.toLower();
    for (const QLatin1String& word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

QPointF normalized(QPointF point, const QRectF& area)
{
    return {(point.x() - area.x()) / area.width(), (point.y() - area.y()) / area.height()};
}

std::optional<ShareableContent> windowList(ScreenCapture& screen)
{
    try {
        return screen.shareableContent();
    } catch (const KelvError&) {
        return std::nullopt;
    }
}

// The front-most window whose frame holds `point`, other than Kelvoran's own: presses pass
// through its recording frame, and presses and keys on its panels are never guide actions.
const ShareableWindow* windowAt(const ShareableContent& content, QPointF point)
{
    const qint64 own = QCoreApplication::applicationPid();
    for (const ShareableWindow& window : content.windows) {
        if (window.owningApplication && window.owningApplication->processID == own)
            continue;
        if (window.frame.contains(point))
            return &window;
    }
    return nullptr;
}

} // namespace

GuideInputMonitor::GuideInputMonitor(AccessibilityTree& tree, KeyPresses& keys, ScreenCapture& screen, After after,
                                     QObject* parent)
    : QObject(parent), tree_(tree), keys_(keys), screen_(screen), after_(std::move(after))
{
    if (!after_) {
        after_ = [this](std::chrono::milliseconds delay, std::function<void()> call) {
            QTimer::singleShot(delay, this, std::move(call));
        };
    }
}

GuideInputMonitor::~GuideInputMonitor()
{
    stop();
}

bool GuideInputMonitor::start(const CaptureSource& source, Handler handler)
{
    stop();
    enabled_ = true;
    source_ = source;
    handler_ = std::move(handler);
    const quint64 session = ++session_;
    watching_ = keys_.start([this, session](const PressedKey& key) {
        // The watcher's thread: nothing is read before the hop.
        QMetaObject::invokeMethod(
            this,
            [this, session, key] {
                if (watching_ && session == session_)
                    handleKey(key);
            },
            Qt::QueuedConnection);
    });
    if (watching_)
        tree_.startFollowingFocus();
    return watching_;
}

void GuideInputMonitor::stop()
{
    enabled_ = false;
    reset();
    if (watching_) {
        keys_.stop();
        tree_.stopFollowingFocus();
    }
    watching_ = false;
    ++session_;
}

void GuideInputMonitor::reset()
{
    ++revision_;
    delivery_ = nullptr;
    pendingElement_.reset();
}

void GuideInputMonitor::flush()
{
    std::function<void()> delivery = std::move(delivery_);
    delivery_ = nullptr;
    pendingElement_.reset();
    ++revision_;
    if (enabled_ && delivery)
        delivery();
}

QRectF GuideInputMonitor::screenRect(const CaptureSource& source) const
{
    std::optional<QRectF> frame;
    if (source.isWindow() && source.windowID)
        frame = WindowFrameLookup::windowFrame(screen_, *source.windowID);
    return CaptureArea::onScreen(source, frame);
}

QString GuideInputMonitor::controlLabel(const AccessibleElement& element)
{
    AccessibleElementPtr climbed;
    const AccessibleElement* current = &element;
    // The element and at most three of its ancestors.
    for (int examined = 0; examined < 4; ++examined) {
        for (const QString& text : {current->name(), current->description()}) {
            const QString trimmed = text.trimmed();
            if (!trimmed.isEmpty())
                return TextCharacters::leading(trimmed, GuideActionContext::labelLimit);
        }
        if (const AccessibleElementPtr title = current->labelledBy()) {
            const QString value = title->value(GuideActionContext::labelLimit);
            if (!value.isEmpty())
                return TextCharacters::leading(value, GuideActionContext::labelLimit);
        }
        climbed = current->parent();
        if (!climbed || !climbsThrough(climbed->role()))
            return {};
        current = climbed.get();
    }
    return {};
}

std::optional<GuideActionContext> GuideInputMonitor::actionContext(const AccessibleElement& element,
                                                                   const CaptureSource& source) const
{
    return actionContext(element, source, std::nullopt);
}

std::optional<GuideActionContext>
GuideInputMonitor::actionContext(const AccessibleElement& element, const CaptureSource& source,
                                 const std::optional<ShareableContent>& windows) const
{
    const std::optional<QRectF> extents = element.extents();
    if (!extents)
        return std::nullopt;
    const QPointF centre = extents->center();
    const QRectF area = screenRect(source);
    if (!(area.width() > 0) || !(area.height() > 0) || !area.contains(centre))
        return std::nullopt;
    if (source.isWindow()) {
        // The window list is read afresh unless the caller has just read it.
        const std::optional<ShareableContent> content = windows ? windows : windowList(screen_);
        const ShareableWindow* front = content ? windowAt(*content, centre) : nullptr;
        if (!front || !source.windowID || front->windowID != *source.windowID)
            return std::nullopt;
    }
    GuideActionContext context;
    context.label = controlLabel(element);
    context.secure = element.role() == AccessibleRole::passwordText || namesProtectedContent(context.label);
    if (context.secure)
        context.label.clear();
    context.point = normalized(centre, area);
    return context;
}

GuideActionContext GuideInputMonitor::context(QPointF point, const CaptureSource& source) const
{
    GuideActionContext plain;
    plain.point = point;
    const QRectF area = screenRect(source);
    const QPointF onScreen(area.x() + area.width() * point.x(), area.y() + area.height() * point.y());
    const std::optional<ShareableContent> windows = windowList(screen_);
    const ShareableWindow* window = windows ? windowAt(*windows, onScreen) : nullptr;
    if (!window || !window->owningApplication)
        return plain;
    const AccessibleElementPtr element = tree_.elementAt(onScreen, window->owningApplication->processID, window->frame);
    if (!element)
        return plain;
    std::optional<GuideActionContext> found = actionContext(*element, source, windows);
    if (!found)
        return plain;
    found->point = point;
    return *found;
}

void GuideInputMonitor::handleKey(const PressedKey& key)
{
    if (!enabled_ || key.ownProcess || key.alt || key.super)
        return;
    // Ctrl stands for the command key: only pasting counts as typing.
    if (key.ctrl && key.key != PressedKey::Key::paste)
        return;
    const AccessibleElementPtr element = tree_.focusedElement();
    if (!element)
        return;
    std::optional<GuideActionContext> context = actionContext(*element, source_);
    if (!context || !(takesText(element->role()) || context->secure))
        return;
    context->kind = QStringLiteral("typing");
    if (pendingElement_ && !pendingElement_->sameElement(*element))
        flush();
    if (key.key == PressedKey::Key::ending) {
        flush();
        return;
    }
    if (key.key == PressedKey::Key::arrow)
        return;
    schedule(*context, element);
}

void GuideInputMonitor::schedule(const GuideActionContext& context, const AccessibleElementPtr& element)
{
    pendingElement_ = element;
    delivery_ = [this, context, element, source = source_, handler = handler_] {
        GuideActionContext delivered = context;
        if (!delivered.secure) {
            // Read again: a field that vanished, left the area or became protected is
            // delivered without its text.
            const std::optional<GuideActionContext> now = actionContext(*element, source);
            if (now && !now->secure)
                delivered.visibleValue =
                    TextCharacters::leading(element->value(GuideActionContext::valueLimit), GuideActionContext::valueLimit);
        }
        if (handler)
            handler(delivered);
    };
    const quint64 revision = ++revision_;
    after_(quiet, [this, revision] {
        if (enabled_ && revision == revision_)
            flush();
    });
}
