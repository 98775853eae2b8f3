#include "platform/atspi/atspi_accessibility_tree.h"

// GLib before Qt's object headers: their keyword macros would bend GLib's field names.
#include <atspi/atspi.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

// Takes a string libatspi handed over.
QString take(gchar* text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// Owns one reference of a GObject.
template <typename T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* owned) : p(owned) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept
    {
        std::swap(p, other.p);
        return *this;
    }
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
    T* get() const { return p; }
    explicit operator bool() const { return p; }
};

// A failed call's error, freed on scope exit.
struct Failure {
    GError* error = nullptr;
    ~Failure()
    {
        if (error)
            g_error_free(error);
    }
    GError** out() { return &error; }
    explicit operator bool() const { return error; }
};

void ensureStarted()
{
    static const bool started = [] {
        atspi_init();
        atspi_set_timeout(AtspiAccessibilityTree::callTimeout, 4 * AtspiAccessibilityTree::callTimeout);
        return true;
    }();
    (void)started;
}

qint64 processOf(AtspiAccessible* accessible)
{
    Failure failure;
    const guint pid = atspi_accessible_get_process_id(accessible, failure.out());
    return failure ? -1 : qint64(pid);
}

bool isOwnProcess(AtspiAccessible* accessible)
{
    return processOf(accessible) == QCoreApplication::applicationPid();
}

bool hasStates(AtspiAccessible* accessible, std::initializer_list<AtspiStateType> states)
{
    Ref<AtspiStateSet> set(atspi_accessible_get_state_set(accessible));
    if (!set)
        return false;
    return std::all_of(states.begin(), states.end(),
                       [&](AtspiStateType s) { return atspi_state_set_contains(set.get(), s); });
}

std::optional<QRectF> extentsOf(AtspiAccessible* accessible)
{
    Ref<AtspiComponent> component(atspi_accessible_get_component_iface(accessible));
    if (!component)
        return std::nullopt;
    Failure failure;
    AtspiRect* rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, failure.out());
    std::optional<QRectF> result;
    if (rect && !failure && rect->width >= 0 && rect->height >= 0)
        result = QRectF(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

class AtspiElement final : public AccessibleElement {
public:
    explicit AtspiElement(AtspiAccessible* owned) : accessible_(owned) {}

    static AccessibleElementPtr wrap(AtspiAccessible* owned)
    {
        if (!owned)
            return nullptr;
        return std::make_shared<AtspiElement>(owned);
    }

    AccessibleRole role() const override
    {
        Failure failure;
        const AtspiRole role = atspi_accessible_get_role(accessible_.get(), failure.out());
        if (failure)
            return AccessibleRole::other;
        switch (role) {
        case ATSPI_ROLE_PUSH_BUTTON:
        case ATSPI_ROLE_TOGGLE_BUTTON:
            return AccessibleRole::button;
        case ATSPI_ROLE_CHECK_BOX:
            return AccessibleRole::checkBox;
        case ATSPI_ROLE_RADIO_BUTTON:
            return AccessibleRole::radioButton;
        case ATSPI_ROLE_COMBO_BOX:
            return AccessibleRole::comboBox;
        case ATSPI_ROLE_MENU_ITEM:
        case ATSPI_ROLE_CHECK_MENU_ITEM:
        case ATSPI_ROLE_RADIO_MENU_ITEM:
            return AccessibleRole::menuItem;
        case ATSPI_ROLE_LINK:
            return AccessibleRole::link;
        case ATSPI_ROLE_ENTRY:
            return AccessibleRole::textField;
        case ATSPI_ROLE_PASSWORD_TEXT:
            return AccessibleRole::passwordText;
        case ATSPI_ROLE_TEXT:
            // Editable text is a field, or an area when it runs over several lines.
            if (!hasStates(accessible_.get(), {ATSPI_STATE_EDITABLE}))
                return AccessibleRole::other;
            return hasStates(accessible_.get(), {ATSPI_STATE_MULTI_LINE}) ? AccessibleRole::textArea
                                                                          : AccessibleRole::textField;
        default:
            return AccessibleRole::other;
        }
    }

    QString name() const override { return take(atspi_accessible_get_name(accessible_.get(), nullptr)); }
    QString description() const override
    {
        return take(atspi_accessible_get_description(accessible_.get(), nullptr));
    }

    AccessibleElementPtr labelledBy() const override
    {
        GArray* relations = atspi_accessible_get_relation_set(accessible_.get(), nullptr);
        if (!relations)
            return nullptr;
        AccessibleElementPtr result;
        for (guint i = 0; i < relations->len; ++i) {
            AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
            if (!result && atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY
                && atspi_relation_get_n_targets(relation) > 0)
                result = wrap(atspi_relation_get_target(relation, 0));
            g_object_unref(relation);
        }
        g_array_free(relations, TRUE);
        return result;
    }

    AccessibleElementPtr parent() const override { return wrap(atspi_accessible_get_parent(accessible_.get(), nullptr)); }

    std::optional<QRectF> extents() const override { return extentsOf(accessible_.get()); }

    QString value(qsizetype characters) const override
    {
        Ref<AtspiText> text(atspi_accessible_get_text_iface(accessible_.get()));
        if (!text)
            return name();
        Failure failure;
        const gint count = atspi_text_get_character_count(text.get(), failure.out());
        if (failure || count <= 0)
            return {};
        // A character may be made of several code points: read well past the limit.
        const gint end = gint(std::min<qint64>(count, qint64(characters) * 8));
        return take(atspi_text_get_text(text.get(), 0, end, nullptr));
    }

    bool sameElement(const AccessibleElement& other) const override
    {
        const auto* element = dynamic_cast<const AtspiElement*>(&other);
        if (!element)
            return false;
        if (element->accessible_.get() == accessible_.get())
            return true;
        // Two proxies of one object: the same application and path.
        const auto* a = ATSPI_OBJECT(accessible_.get());
        const auto* b = ATSPI_OBJECT(element->accessible_.get());
        return a->app && b->app && a->path && b->path && g_strcmp0(a->app->bus_name, b->app->bus_name) == 0
               && g_strcmp0(a->path, b->path) == 0;
    }

private:
    Ref<AtspiAccessible> accessible_;
};

} // namespace

struct AtspiAccessibilityTree::Impl {
    AtspiEventListener* listener = nullptr;
    Ref<AtspiAccessible> focused;

    static void onFocus(AtspiEvent* event, void* data)
    {
        auto* self = static_cast<Impl*>(data);
        if (event->detail1 && event->source)
            self->focused = Ref<AtspiAccessible>(ATSPI_ACCESSIBLE(g_object_ref(event->source)));
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }
};

AtspiAccessibilityTree::AtspiAccessibilityTree() : d(std::make_unique<Impl>()) {}

AtspiAccessibilityTree::~AtspiAccessibilityTree()
{
    stopFollowingFocus();
}

AccessibleElementPtr AtspiAccessibilityTree::elementAt(QPointF point, qint64 processID, const QRectF& windowFrame)
{
    // Asking ourselves would wait on our own main thread.
    if (processID <= 0 || processID == QCoreApplication::applicationPid())
        return nullptr;
    ensureStarted();
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return nullptr;
    // The application's top-level element that covers the window best.
    Ref<AtspiAccessible> window;
    double best = 0;
    const gint applications = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (gint a = 0; a < applications; ++a) {
        Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), a, nullptr));
        if (!app || processOf(app.get()) != processID)
            continue;
        const gint windows = atspi_accessible_get_child_count(app.get(), nullptr);
        for (gint w = 0; w < windows; ++w) {
            Ref<AtspiAccessible> candidate(atspi_accessible_get_child_at_index(app.get(), w, nullptr));
            const std::optional<QRectF> extents = candidate ? extentsOf(candidate.get()) : std::nullopt;
            if (!extents || !extents->contains(point))
                continue;
            const QRectF shared = extents->intersected(windowFrame);
            const double overlap = shared.width() * shared.height();
            if (overlap > best) {
                best = overlap;
                window = std::move(candidate);
            }
        }
    }
    if (!window)
        return nullptr;
    // Down to the deepest element there; a toolkit may answer one level at a time.
    Ref<AtspiAccessible> current = std::move(window);
    for (int depth = 0; depth < 64; ++depth) {
        Ref<AtspiComponent> component(atspi_accessible_get_component_iface(current.get()));
        if (!component)
            break;
        Ref<AtspiAccessible> child(atspi_component_get_accessible_at_point(
            component.get(), gint(point.x()), gint(point.y()), ATSPI_COORD_TYPE_SCREEN, nullptr));
        if (!child || child.get() == current.get())
            break;
        current = std::move(child);
    }
    return std::make_shared<AtspiElement>(std::exchange(current.p, nullptr));
}

AccessibleElementPtr AtspiAccessibilityTree::focusedElement()
{
    if (!d->focused)
        return nullptr;
    AtspiAccessible* focused = d->focused.get();
    if (isOwnProcess(focused) || !hasStates(focused, {ATSPI_STATE_FOCUSED, ATSPI_STATE_SHOWING}))
        return nullptr;
    return std::make_shared<AtspiElement>(ATSPI_ACCESSIBLE(g_object_ref(focused)));
}

void AtspiAccessibilityTree::startFollowingFocus()
{
    if (d->listener)
        return;
    ensureStarted();
    d->listener = atspi_event_listener_new(&Impl::onFocus, d.get(), nullptr);
    if (!atspi_event_listener_register(d->listener, "object:state-changed:focused", nullptr)) {
        g_object_unref(d->listener);
        d->listener = nullptr;
    }
}

void AtspiAccessibilityTree::stopFollowingFocus()
{
    if (d->listener) {
        atspi_event_listener_deregister(d->listener, "object:state-changed:focused", nullptr);
        g_object_unref(d->listener);
        d->listener = nullptr;
    }
    d->focused = Ref<AtspiAccessible>();
}
