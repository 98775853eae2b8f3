#include "widgets/secondary_text.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// How much of the text colour secondary text keeps at least: clearly quieter, and above 4.5:1
// on the window in the common light and dark schemes. A scheme whose text is faint already
// gets more of it, up to the text colour itself.
constexpr double textShare = 0.62;
constexpr double readable = 4.5;

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

class PaletteFollower final : public QObject {
public:
    using QObject::QObject;

    void apply()
    {
        queued_ = false;
        const QPalette current = QGuiApplication::palette();
        const QPalette wanted = SecondaryText::applied(current);
        if (wanted != current)
            QGuiApplication::setPalette(wanted);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Set after the change has reached every window, never inside its delivery.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !queued_) {
            queued_ = true;
            QTimer::singleShot(0, this, [this] { apply(); });
        }
        return false;
    }

private:
    bool queued_ = false;
};

} // namespace

namespace SecondaryText {

QColor color(const QPalette& palette, QPalette::ColorGroup group)
{
    const QColor text = palette.color(group, QPalette::WindowText).toRgb();
    const QColor window = palette.color(group, QPalette::Window).toRgb();
    const auto mixed = [&](double share) {
        const auto mix = [share](double a, double b) { return share * a + (1 - share) * b; };
        return QColor::fromRgbF(float(mix(text.redF(), window.redF())), float(mix(text.greenF(), window.greenF())),
                                float(mix(text.blueF(), window.blueF())));
    };
    for (int step = 0; step < 20; ++step) {
        const QColor candidate = mixed(textShare + (1 - textShare) * step / 20.0);
        if (contrast(candidate, window) >= readable)
            return candidate;
    }
    return text;
}

QPalette applied(QPalette palette)
{
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::PlaceholderText, color(palette, group));
    return palette;
}

void follow(QGuiApplication& application)
{
    auto* follower = new PaletteFollower(&application);
    follower->setObjectName(QStringLiteral("secondaryTextFollower"));
    application.installEventFilter(follower);
    follower->apply();
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace SecondaryText
