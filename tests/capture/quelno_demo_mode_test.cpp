#include "capture/demo_badge.h"
#include "capture/framing_controls_panel.h"
#include "capture/quelno_demo_mode.h"
#include "capture/recording_boundary_panel.h"
#include "capture/recording_overlay.h"
#include "capture/recording_overlay_windows.h"
#include "support/fake_recording_model.h"
#include "platform/memory_defaults.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

bool shareable(const QWindow& w)
{
    return w.property(AppWindows::shareableProperty).toBool();
}

TEST(QuelnoDemoMode, OffItChangesNoWindowAndShowsNoBadge)
{
    MemoryDefaults defaults; // "DemoMode" absent
    QuelnoDemoMode mode(defaults);
    EXPECT_FALSE(mode.enabled());
    QWindow existing;
    existing.create();
    mode.start();
    mode.apply(&existing);
    EXPECT_FALSE(shareable(existing));
    EXPECT_TRUE(mode.badges().isEmpty());

    QWindow later;
    later.resize(40, 40);
    later.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shareable(later));

    defaults.setBool("DemoMode", false);
    EXPECT_FALSE(QuelnoDemoMode(defaults).enabled());
}

TEST(QuelnoDemoMode, OnEveryWindowIsLetInAndEveryScreenGetsABadge)
{
    MemoryDefaults defaults;
    defaults.setBool("DemoMode", true);
    QuelnoDemoMode mode(defaults);
    ASSERT_TRUE(mode.enabled());
    QWindow existing;
    existing.create();
    mode.start();
    EXPECT_TRUE(shareable(existing));

    const QList<DemoBadge*> badges = mode.badges();
    ASSERT_EQ(badges.size(), QGuiApplication::screens().size());
    DemoBadge* badge = badges.front();
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->geometry(), DemoBadge::frameFor(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_TRUE(shareable(*badge->windowHandle()));
    EXPECT_TRUE(badge->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    auto* label = badge->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QString::fromUtf8("● Demo"));
    EXPECT_EQ(label->accessibleName(), "Kelvoran demo mode is enabled");

    // A window made after the start is let in when it shows.
    QWindow later;
    later.resize(40, 40);
    later.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shareable(later));

    // Rebuilding replaces the badges rather than adding to them.
    mode.rebuildBadges();
    EXPECT_EQ(mode.badges().size(), QGuiApplication::screens().size());
    EXPECT_FALSE(mode.badges().contains(badge));
}

// The recording overlay lets both of its windows in, and only when the mode is on; the mode
// is not started, so nothing else marks them.
TEST(QuelnoDemoMode, TheRecordingOverlaysWindowsAreLetInWhenOn)
{
    for (const bool on : {false, true}) {
        MemoryDefaults defaults;
        defaults.setBool("DemoMode", on);
        QuelnoDemoMode mode(defaults);
        FakeRecordingModel model;
        CaptureSource source;
        source.region = {1, QRectF(100, 100, 400, 300), 1.0};
        RecordingOverlayWindows* windows = nullptr;
        RecordingOverlay overlay(
            source, &model, CaptureFormat::free,
            {[] {
                 return QList<OverlayScreen>{{1, QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800)}};
             },
             {},
             [&](RecordingOverlay& o) {
                 auto made = std::make_unique<RecordingOverlayWindows>(o, new QWidget, nullptr, &mode);
                 windows = made.get();
                 return made;
             },
             on});
        overlay.prepare();
        ASSERT_TRUE(windows);
        EXPECT_EQ(shareable(*windows->boundary()->windowHandle()), on);
        EXPECT_EQ(shareable(*windows->controls()->windowHandle()), on);
        overlay.close();
    }
}

TEST(QuelnoDemoMode, BadgeSitsTwelveFromTheRightAndEightFromTheTopOfTheVisibleArea)
{
    struct Row {
        QRect visible;
        QRect badge;
    };
    const Row rows[] = {
        {{0, 0, 1920, 1080}, {1840, 8, 68, 24}},
        {{1920, 27, 1280, 1000}, {3120, 35, 68, 24}},
        {{-1024, -200, 1024, 768}, {-80, -192, 68, 24}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DemoBadge::frameFor(row.visible), row.badge);
}

TEST(QuelnoDemoMode, OnlyTitledNormalWindowsAreCapturableAndOnlyWhenOn)
{
    MemoryDefaults defaults;
    defaults.setBool("DemoMode", true);
    const QuelnoDemoMode on(defaults);
    const QuelnoDemoMode off{MemoryDefaults()};
    const AppWindow document{1, false, 0, true, false, true, false};
    EXPECT_TRUE(on.isCapturable(document));
    EXPECT_FALSE(off.isCapturable(document));
    EXPECT_FALSE(on.isCapturable({1, false, 0, true, true, true, false}));  // sheet
    EXPECT_FALSE(on.isCapturable({1, true, 0, true, false, true, false}));  // panel
    EXPECT_FALSE(on.isCapturable({1, false, 3, true, false, true, false})); // floating
}

} // namespace
