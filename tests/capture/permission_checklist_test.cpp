// The permission checklist over probes the test answers.
#include "capture/permission_checklist.h"
#include "model/kelv_error.h"
#include "support/event_wait.h"
#include "support/fake_access_probes.h"

#include <gtest/gtest.h>

namespace {

using State = ScreenAccessStatus::State;

TEST(PermissionChecklist, TheScreenProbeTellsADeclinedAccessFromAnUnreachableService)
{
    struct Case {
        const char* name;
        std::function<void()> failure;
        State state;
        int failures;
    };
    const Case cases[] = {
        {"answers", nullptr, State::allowed, 0},
        {"declined", [] { throw CapturePermission(CapturePermission::screenRecording); }, State::denied, 1},
        {"other permission", [] { throw CapturePermission(CapturePermission::camera); }, State::unavailable, 1},
        {"no display", [] { throw KelvError("The X display could not be reached."); }, State::unavailable, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAccessProbes probes;
        probes.screenFailure = c.failure;
        PermissionChecklist checklist(probes);
        int failures = 0;
        QObject::connect(&checklist, &PermissionChecklist::reviewFailure, [&] { ++failures; });
        EXPECT_EQ(checklist.screenAccess().state(), State::unchecked);
        checklist.refresh();
        EXPECT_EQ(checklist.screenAccess().state(), State::checking);
        EXPECT_EQ(ScreenAccessStatus::label(State::checking), "Checking access");
        ASSERT_TRUE(waitUntil([&] { return checklist.screenAccess().state() != State::checking; }));
        EXPECT_EQ(checklist.screenAccess().state(), c.state);
        EXPECT_EQ(failures, c.failures);
    }
    EXPECT_EQ(ScreenAccessStatus::label(State::denied), "Access not confirmed");
    EXPECT_EQ(ScreenAccessStatus::label(State::unavailable), "Could not verify access");
    EXPECT_EQ(ScreenAccessStatus::label(State::allowed), "Allowed");
}

TEST(PermissionChecklist, ASecondCheckWhileOneRunsProbesNothing)
{
    FakeAccessProbes probes;
    probes.screenDelayMs = 200;
    PermissionChecklist checklist(probes);
    checklist.refresh();
    checklist.refresh();
    ASSERT_TRUE(waitUntil([&] { return checklist.screenAccess().state() == State::allowed; }));
    EXPECT_EQ(probes.screenProbes, 1);
    checklist.refresh(); // done: the next one probes again
    ASSERT_TRUE(waitUntil([&] { return checklist.screenAccess().state() == State::allowed; }));
    EXPECT_EQ(probes.screenProbes, 2);
}

TEST(PermissionChecklist, AskingForACameraAndShowingTheLinuxStep)
{
    FakeAccessProbes probes;
    PermissionChecklist checklist(probes);
    checklist.refresh();
    EXPECT_EQ(PermissionChecklist::statusLabel(checklist.camera()), "Not requested");
    EXPECT_EQ(PermissionChecklist::buttonTitle(checklist.camera()), "Allow…");
    int failures = 0;
    QObject::connect(&checklist, &PermissionChecklist::reviewFailure, [&] { ++failures; });
    ASSERT_TRUE(waitUntil([&] { return checklist.screenAccess().state() == State::allowed; }));

    // The user is not in the video group: the request is refused.
    probes.cameraStatus = AuthorizationStatus::denied;
    checklist.requestOrOpenSettings(CapturePermission::camera, checklist.camera());
    EXPECT_TRUE(checklist.requesting());
    ASSERT_TRUE(waitUntil([&] { return !checklist.requesting(); }));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(PermissionChecklist::statusLabel(checklist.camera()), "Not allowed");
    EXPECT_EQ(PermissionChecklist::buttonTitle(checklist.camera()), "How to allow…");
    EXPECT_FALSE(checklist.issue());

    // The button now shows the step; a refresh keeps it.
    checklist.requestOrOpenSettings(CapturePermission::camera, checklist.camera());
    EXPECT_EQ(checklist.issue(), "Add your user to the video group, then log out and back in.");
    checklist.refresh();
    EXPECT_TRUE(checklist.issue());

    // Access given meanwhile shows on the next refresh.
    probes.cameraStatus = AuthorizationStatus::authorized;
    checklist.refresh();
    EXPECT_EQ(PermissionChecklist::statusLabel(checklist.camera()), "Allowed");
    EXPECT_EQ(PermissionChecklist::statusLabel(AuthorizationStatus::restricted), "Restricted by this computer");
    // The refresh's screen probe runs on a worker and calls the probes, which end with the test.
    ASSERT_TRUE(waitUntil([&] { return checklist.screenAccess().state() != State::checking; }));
}

} // namespace
