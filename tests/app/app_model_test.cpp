// The application model's own state: defaults, reporting, the window list, own windows,
// service activation and the flows that are not built yet.
#include "app_model_fixture.h"
#include "recording_spy.h"

#include "capture/capture_permission.h"
#include "capture/own_windows.h"
#include "app/guide_actions.h"
#include "model/kelv_error.h"

#include <QGuiApplication>
#include <QMetaProperty>
#include <QSet>
#include <QWindow>

namespace {

using AppModelState = AppModelFixture;

TEST_F(AppModelState, StartsIdleWithTheRegisteredDefaults)
{
    EXPECT_EQ(defaults.boolean("showCursor"), true);
    EXPECT_EQ(defaults.string("captureTarget"), "region");
    EXPECT_EQ(defaults.string("captureFormat"), "free");
    EXPECT_EQ(defaults.string("destination"), "editor");
    EXPECT_EQ(defaults.boolean("microphoneEnabled"), true);
    EXPECT_EQ(defaults.boolean("cameraEnabled"), false);
    EXPECT_EQ(defaults.boolean("systemAudio"), false);
    EXPECT_EQ(defaults.integer("countdown"), 3);
    EXPECT_EQ(defaults.string("cameraDevice"), "");
    EXPECT_EQ(defaults.string("microphoneDevice"), "");
    EXPECT_FALSE(defaults.contains("destination")) << "registering must not store";

    EXPECT_TRUE(model->clipboardPreviewWasCopied());
    EXPECT_FALSE(model->clipboardPreviewID().isNull());
    EXPECT_EQ(model->activeLayout(), CameraLayout::screen);
    EXPECT_TRUE(model->isIdle());
    model->setError("Something failed.");
    EXPECT_FALSE(model->isIdle());
    model->setError({});
    EXPECT_TRUE(model->isIdle());
    model->setShowHelp(true);
    EXPECT_FALSE(model->isIdle());
}

TEST_F(AppModelState, EveryPublishedValueSignalsItsChange)
{
    const QMetaObject* meta = model->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        EXPECT_TRUE(property.hasNotifySignal()) << property.name();
    }
    int busyChanges = 0;
    int stateChanges = 0;
    QObject scope; // the model outlives this test: its connections end with the counters
    QObject::connect(model.get(), &AppModel::busyChanged, &scope, [&] { ++busyChanges; });
    QObject::connect(model.get(), &AppControls::stateChanged, &scope, [&] { ++stateChanges; });
    model->setBusy(true);
    model->setBusy(true);
    EXPECT_EQ(busyChanges, 1);
    model->setCountdown(2);
    model->setNotice("Saved."); // not a value the shell follows
    EXPECT_EQ(stateChanges, 2);
}

TEST_F(AppModelState, PresentTurnsPermissionsIntoNoticesAndOtherErrorsIntoErrors)
{
    // Pane opens: notice only, main window left alone.
    const CapturePermission refused = CapturePermission::screenRecording;
    const QString sentence = refused.errorDescription();
    int opened = 0;
    model->setError("old");
    model->present(refused, [&](const std::exception&) { return ++opened, true; });
    EXPECT_TRUE(model->error().isNull());
    EXPECT_EQ(model->notice(), sentence);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(presented, 0);

    // Pane cannot open (never on Linux): error with the prefix, window raised.
    model->present(refused);
    EXPECT_EQ(model->error(), "The system settings could not be opened. " + sentence);
    EXPECT_EQ(presented, 1);

    model->present(KelvError("The selected display is no longer connected."));
    EXPECT_EQ(model->error(), "The selected display is no longer connected.");
    EXPECT_EQ(presented, 2);

    // Without a main window nothing is presented, and nothing breaks.
    model->disconnect();
    model->present(std::make_exception_ptr(KelvError("Later.")));
    EXPECT_EQ(model->error(), "Later.");
}

ShareableWindow window(std::uint32_t id, const QString& title, double width = 400)
{
    ShareableWindow w;
    w.windowID = id;
    w.title = title;
    w.frame = QRectF(0, 0, width, 300);
    return w;
}

TEST_F(AppModelState, WindowListIsFilteredSortedAndKeepsAStillListedChoice)
{
    ShareableWindow refused = window(6, "Refused");
    // Another copy of Kelvoran: never offered.
    refused.owningApplication =
        RunningApplication{QCoreApplication::applicationPid() + 1, QCoreApplication::applicationName(), "Kelvoran"};
    screen.content.windows = {window(1, "beta"),       window(2, "Alpha"),   window(3, "alpha"),
                              window(4, "narrow", 80), window(5, ""),        refused,
                              window(7, "beta"),       window(8, "wide", 81)};

    struct Case {
        const char* name;
        std::optional<std::uint32_t> before;
        std::optional<std::uint32_t> after;
    };
    const Case cases[] = {
        {"nothing chosen: first by title", std::nullopt, 2},
        {"chosen and listed: kept", 7, 7},
        {"chosen but filtered out: first by title", 4, 2},
        {"chosen but gone: first by title", 99, 2},
    };
    for (const Case& c : cases) {
        model->setSelectedWindowID(c.before);
        model->refreshWindows();
        QList<std::uint32_t> ids;
        for (const ShareableWindow& w : model->windows())
            ids.append(w.windowID);
        EXPECT_EQ(ids, (QList<std::uint32_t>{2, 3, 1, 7, 8})) << c.name; // code-point order, stable
        EXPECT_EQ(model->selectedWindowID(), c.after) << c.name;
    }

    screen.content.windows.clear();
    model->refreshWindows();
    EXPECT_TRUE(model->windows().isEmpty());
    EXPECT_EQ(model->selectedWindowID(), std::nullopt);

    screen.contentError = std::make_exception_ptr(CapturePermission(CapturePermission::screenRecording));
    model->refreshWindows();
    EXPECT_EQ(model->notice(), CapturePermission(CapturePermission::screenRecording).errorDescription());
}

TEST_F(AppModelState, HidesOnlyVisibleTitledWindowsThatMayNotBeCapturedAndRestoresThem)
{
    auto make = [](Qt::WindowFlags flags) {
        auto w = std::make_unique<QWindow>();
        w->setFlags(flags);
        w->resize(200, 150);
        return w;
    };
    auto titled = make(Qt::Window);
    auto panel = make(Qt::Tool | Qt::FramelessWindowHint);
    auto sheet = make(Qt::Dialog);
    sheet->setTransientParent(titled.get());
    sheet->setModality(Qt::WindowModal);
    auto pinned = make(Qt::Tool);
    auto floating = make(Qt::Window | Qt::WindowStaysOnTopHint);
    auto hidden = make(Qt::Window);
    OwnWindows own;
    for (QWindow* w : {titled.get(), panel.get(), sheet.get(), pinned.get(), floating.get()})
        w->show();

    struct Case {
        const char* name;
        bool including;
        QList<QWindow*> hidden;
    };
    const Case cases[] = {
        {"own windows left out of captures", false, {titled.get(), pinned.get(), floating.get()}},
        // With inclusion on, plain titled windows stay; titled panels and floating ones go.
        {"own windows included", true, {pinned.get(), floating.get()}},
    };
    for (const Case& c : cases) {
        defaults.setBool("includeKelvoranInCaptures", c.including);
        own.hide(defaults);
        for (QWindow* w : {titled.get(), panel.get(), sheet.get(), pinned.get(), floating.get(), hidden.get()})
            EXPECT_EQ(w->isVisible(), w != hidden.get() && !c.hidden.contains(w)) << c.name << " " << w;
        const QList<QWindow*> recorded = own.hidden();
        EXPECT_EQ(QSet<QWindow*>(recorded.begin(), recorded.end()), QSet<QWindow*>(c.hidden.begin(), c.hidden.end()))
            << c.name;

        own.restore();
        for (QWindow* w : {titled.get(), panel.get(), sheet.get(), pinned.get(), floating.get()})
            EXPECT_TRUE(w->isVisible()) << c.name;
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_TRUE(own.hidden().isEmpty());
        own.restore(); // harmless
    }

    // A hidden window that is destroyed before the restore is skipped.
    defaults.setBool("includeKelvoranInCaptures", false);
    own.hide(defaults);
    pinned.reset();
    own.restore();
    EXPECT_TRUE(titled->isVisible());
}

TEST_F(AppModelState, ActivatingServicesAnnouncesItOnce)
{
    int activated = 0;
    QObject scope; // the model outlives this test: its connection ends with the counter
    QObject::connect(model.get(), &AppModel::servicesActivated, &scope, [&] { ++activated; });
    model->activateServices();
    model->activateServices();
    EXPECT_EQ(activated, 1);
}

struct GuideSpy : GuideActions {
    void startStepGuideRecording(bool continuing) override { calls.append(continuing); }
    QList<bool> calls;
};

TEST_F(AppModelState, LaterFlowsReportTheyAreNotAvailableYetUntilInstalled)
{
    const std::pair<const char*, std::function<void(AppModel&)>> actions[] = {
        {"start recording", [](AppModel& m) { m.startRecording(); }},
        {"stop recording", [](AppModel& m) { m.stopRecording(); }},
        {"pause", [](AppModel& m) { m.togglePause(); }},
        {"layout", [](AppModel& m) { m.switchLayout(CameraLayout::pip); }},
        {"video guide", [](AppModel& m) { m.startVideoGuide(); }},
        {"step guide", [](AppModel& m) { m.startStepGuideRecording(false); }},
    };
    for (const auto& [name, action] : actions) {
        model->setError({});
        action(*model);
        EXPECT_TRUE(model->error().endsWith(" is not available yet in this version of Kelvoran.")) << name;
    }

    RecordingSpy recording;
    GuideSpy guides;
    AppModel::Services services;
    services.recording = &recording;
    services.guides = &guides;
    makeModel(captureFolder, services);
    for (const auto& [name, action] : actions)
        action(*model);
    EXPECT_TRUE(model->error().isNull());
    EXPECT_EQ(recording.calls, QStringList({"start", "stop", "pause", "layout pip", "video guide"}));
    EXPECT_EQ(guides.calls, QList<bool>{false});

    // The step guide start keeps the capture guards.
    model->setBusy(true);
    model->startStepGuideRecording(true);
    EXPECT_EQ(guides.calls, QList<bool>{false});
}

} // namespace
