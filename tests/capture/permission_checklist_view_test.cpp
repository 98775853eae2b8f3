// The permissions page over probes the test answers.
#include "capture/permission_checklist.h"
#include "capture/permission_checklist_view.h"
#include "support/event_wait.h"
#include "platform/worker_pool.h"
#include "support/fake_access_probes.h"

#include <QLabel>
#include <QThreadPool>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QStringList texts(const QWidget& view)
{
    QStringList found;
    for (const QLabel* label : view.findChildren<QLabel*>())
        if (label->isVisible())
            found.append(label->text());
    return found;
}

QPushButton* button(const QWidget& view, const QString& text, int index = 0)
{
    QList<QPushButton*> matches;
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == text)
            matches.append(b);
    return matches.value(index);
}

TEST(PermissionChecklistView, ShowsEachAccessAndTheStepForWhatIsMissing)
{
    FakeAccessProbes probes;
    probes.screenFailure = [] { throw KelvError("The X display did not answer a test grab."); };
    probes.cameraStatus = AuthorizationStatus::denied;
    PermissionChecklist checklist(probes);
    PermissionChecklistView view(checklist);
    view.resize(520, 760);
    view.show(); // appearing checks at once
    ASSERT_TRUE(waitUntil([&] { return checklist.screenAccess().state() == ScreenAccessStatus::State::unavailable; }));
    const QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains("○ Could not verify access"));
    EXPECT_TRUE(shown.contains("✔ Allowed"));     // the microphone
    EXPECT_TRUE(shown.contains("○ Not allowed")); // the camera
    EXPECT_TRUE(shown.contains("The screen capture service could not be checked. Try Check permissions again. This "
                               "does not necessarily mean access was denied."));
    ASSERT_TRUE(button(view, "Check permissions again"));
    EXPECT_TRUE(button(view, "Check permissions again")->isEnabled());

    // The camera's button shows the Linux step in red; it stays through a check.
    QPushButton* camera = button(view, "How to allow…", 2);
    ASSERT_TRUE(camera);
    camera->click();
    EXPECT_TRUE(texts(view).contains("Add your user to the video group, then log out and back in."));
    probes.screenFailure = nullptr;
    button(view, "Check permissions again")->click();
    EXPECT_FALSE(button(view, "Check permissions again")->isEnabled()); // while checking
    ASSERT_TRUE(waitUntil([&] { return checklist.screenAccess().state() == ScreenAccessStatus::State::allowed; }));
    EXPECT_TRUE(texts(view).contains("✔ Allowed"));
    EXPECT_FALSE(texts(view).contains("○ Could not verify access"));
    EXPECT_TRUE(texts(view).contains("Add your user to the video group, then log out and back in."));
    if (qEnvironmentVariableIsSet("KELVORAN_REVIEW_SHOT"))
        view.grab().save(qEnvironmentVariable("KELVORAN_REVIEW_SHOT"));
    // A check the window's activation started may still run on a worker: the probes outlive it.
    EXPECT_TRUE(waitUntil([] { return workerPool().waitForDone(0); }));
}

// Linux has no camera access to speak of where no camera is: the row says so, and rows that
// are allowed offer nothing to allow.
TEST(PermissionChecklistView, SaysWhenNoCameraIsThereAndOffersNoStepForWhatIsAllowed)
{
    const struct {
        const char* what;
        bool cameraThere;
        AuthorizationStatus camera;
        const char* cameraStatus;
        bool cameraButton;
    } cases[] = {
        {"no camera", false, AuthorizationStatus::authorized, "○ No camera found", false},
        {"a camera that opens", true, AuthorizationStatus::authorized, "✔ Allowed", false},
        {"a camera refused", true, AuthorizationStatus::denied, "○ Not allowed", true},
    };
    // One set of probes for every case: a check the window's activation starts may still run
    // on a worker after its view has gone.
    FakeAccessProbes probes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        probes.cameraThere = c.cameraThere;
        probes.cameraStatus = c.camera;
        PermissionChecklist checklist(probes);
        PermissionChecklistView view(checklist);
        view.resize(520, 760);
        view.show();
        ASSERT_TRUE(waitUntil([&] { return checklist.screenAccess().state() == ScreenAccessStatus::State::allowed; }));
        const QStringList shown = texts(view);
        EXPECT_TRUE(shown.contains(c.cameraStatus)) << shown.join(" | ").toStdString();
        EXPECT_EQ(shown.count("✔ Allowed"), c.camera == AuthorizationStatus::authorized && c.cameraThere ? 3 : 2);
        // Screen and microphone are allowed: no "How to allow…" beside them.
        int visibleSteps = 0;
        for (const QPushButton* b : view.findChildren<QPushButton*>())
            visibleSteps += b->isVisible() && (b->text() == "How to allow…" || b->text() == "Allow…");
        EXPECT_EQ(visibleSteps, c.cameraButton ? 1 : 0);
    }
    EXPECT_TRUE(waitUntil([] { return workerPool().waitForDone(0); }));
}

} // namespace
