// Guide actions read from a real application: a Qt form in a process of its own, on a display
// and a D-Bus session of the test's own with the desktop's accessibility bus, clicked and
// typed into with xdotool.
#include "capture/recording_click_monitor.h"
#include "guides/guide_input_monitor.h"
#include "platform/atspi/atspi_accessibility_tree.h"
#include "platform/x11/x11_key_presses.h"
#include "platform/x11/x11_pointer_clicks.h"
#include "platform/x11/x11_screen_capture.h"

#include "support/child_display.h"
#include "support/event_wait.h"

#include <QHash>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

namespace {

constexpr const char* childVariable = "KELVORAN_GUIDE_A11Y_CHILD";

// Passes every read through, counting the reads of a protected field's text.
class CountingElement final : public AccessibleElement {
public:
    CountingElement(AccessibleElementPtr inner, int& protectedReads)
        : inner_(std::move(inner)), protectedReads_(protectedReads)
    {
    }
    AccessibleRole role() const override { return inner_->role(); }
    QString name() const override { return inner_->name(); }
    QString description() const override { return inner_->description(); }
    AccessibleElementPtr labelledBy() const override { return wrap(inner_->labelledBy()); }
    AccessibleElementPtr parent() const override { return wrap(inner_->parent()); }
    std::optional<QRectF> extents() const override { return inner_->extents(); }
    QString value(qsizetype characters) const override
    {
        if (inner_->role() == AccessibleRole::passwordText)
            ++protectedReads_;
        return inner_->value(characters);
    }
    bool sameElement(const AccessibleElement& other) const override
    {
        const auto* counted = dynamic_cast<const CountingElement*>(&other);
        return counted && inner_->sameElement(*counted->inner_);
    }

private:
    AccessibleElementPtr wrap(AccessibleElementPtr e) const
    {
        return e ? std::make_shared<CountingElement>(std::move(e), protectedReads_) : nullptr;
    }
    AccessibleElementPtr inner_;
    int& protectedReads_;
};

class CountingTree final : public AccessibilityTree {
public:
    AtspiAccessibilityTree real;
    int protectedReads = 0;

    AccessibleElementPtr elementAt(QPointF point, qint64 processID, const QRectF& windowFrame) override
    {
        return wrap(real.elementAt(point, processID, windowFrame));
    }
    AccessibleElementPtr focusedElement() override { return wrap(real.focusedElement()); }
    void startFollowingFocus() override { real.startFollowingFocus(); }
    void stopFollowingFocus() override { real.stopFollowingFocus(); }

private:
    AccessibleElementPtr wrap(AccessibleElementPtr e)
    {
        return e ? std::make_shared<CountingElement>(std::move(e), protectedReads) : nullptr;
    }
};

// The form's process and where its controls are.
struct Form {
    QProcess process;
    QHash<QString, QRect> controls;

    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ACCESSIBLE_FORM));
        if (!process.waitForStarted(10000))
            return false;
        QByteArray out;
        const bool ready = waitUntil(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains("ready\n");
            },
            30000);
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 5)
                controls.insert(QString::fromLatin1(f[0]), QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()));
        }
        return ready && controls.size() == 3;
    }
    ~Form()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

void clickAt(QPoint p)
{
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
}

TEST(GuideAccessibilityX11, ClicksAndTypingInAnotherApplicationBecomeActions)
{
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, {.screen = "1024x768x24", .launcher = {"dbus-run-session"}});
        return;
    }
    Form form;
    ASSERT_TRUE(form.start()) << form.process.readAllStandardError().toStdString();

    X11ScreenCapture screen;
    CountingTree tree;
    // The form's window, found by its owner.
    CaptureSource source;
    ASSERT_TRUE(waitUntil([&] {
        for (const ShareableWindow& w : screen.shareableContent().windows) {
            if (w.owningApplication && w.owningApplication->processID == form.process.processId()) {
                source.windowID = w.windowID;
                source.windowFrame = w.frame;
                return true;
            }
        }
        return false;
    }, 10000));
    const QRect button = form.controls["button"];
    // The registry lists the form once its bridge has registered: until then nothing is read.
    ASSERT_TRUE(waitUntil([&] { return tree.elementAt(button.center(), form.process.processId(), *source.windowFrame) != nullptr; },
                          30000));

    X11KeyPresses keys;
    GuideInputMonitor monitor(tree, keys, screen);
    QList<GuideActionContext> typed;
    ASSERT_TRUE(monitor.start(source, [&](const GuideActionContext& c) { typed.append(c); }));

    // A click, as the recorder reads it: the press's place in the area, then its control.
    X11PointerClicks pointer;
    RecordingClickMonitor clicks(pointer, screen);
    QList<GuideActionContext> clicked;
    ASSERT_TRUE(clicks.start(source, [&](int, double x, double y, double) {
        QMetaObject::invokeMethod(
            &monitor, [&, x, y] { clicked.append(monitor.context(QPointF(x, y), source)); }, Qt::QueuedConnection);
    }));
    clickAt(button.center());
    ASSERT_TRUE(waitUntil([&] { return !clicked.isEmpty(); }, 20000));
    EXPECT_EQ(clicked[0].kind, "click");
    EXPECT_EQ(clicked[0].label, "Send report");
    EXPECT_EQ(clicked[0].fallbackInstruction(), "Click Send report.");
    clicks.stop();

    const QRectF area = *source.windowFrame;
    auto centreIn = [&](const QRect& r) {
        const QPointF c = QRectF(r).center();
        return QPointF((c.x() - area.x()) / area.width(), (c.y() - area.y()) / area.height());
    };
    auto focusOn = [&](AccessibleRole role) {
        return waitUntil(
            [&] {
                const AccessibleElementPtr focused = tree.focusedElement();
                return focused && focused->role() == role;
            },
            20000);
    };

    clickAt(form.controls["email"].center());
    ASSERT_TRUE(focusOn(AccessibleRole::textField));
    xdotool({"type", "--delay", "20", "hello"});
    ASSERT_TRUE(waitUntil([&] { return !typed.isEmpty(); }, 20000));
    ASSERT_EQ(typed.size(), 1);
    EXPECT_EQ(typed[0].kind, "typing");
    EXPECT_EQ(typed[0].label, "Email");
    EXPECT_EQ(typed[0].visibleValue, "hello");
    EXPECT_FALSE(typed[0].secure);
    const QPointF field = centreIn(form.controls["email"]);
    EXPECT_NEAR(typed[0].point.x(), field.x(), 1.0 / area.width());
    EXPECT_NEAR(typed[0].point.y(), field.y(), 1.0 / area.height());

    clickAt(form.controls["password"].center());
    ASSERT_TRUE(focusOn(AccessibleRole::passwordText));
    xdotool({"type", "--delay", "20", "hunter2"});
    ASSERT_TRUE(waitUntil([&] { return typed.size() > 1; }, 20000));
    ASSERT_EQ(typed.size(), 2);
    EXPECT_EQ(typed[1].kind, "typing");
    EXPECT_TRUE(typed[1].secure);
    EXPECT_TRUE(typed[1].label.isEmpty());
    EXPECT_TRUE(typed[1].visibleValue.isEmpty());
    EXPECT_EQ(tree.protectedReads, 0);
    monitor.stop();
}

} // namespace
