// The permissions page over probes the test answers.
#include "capture/permission_checklist.h"
#include "capture/permission_checklist_view.h"
#include "support/event_wait.h"
#include "support/fake_access_probes.h"

#include <QLabel>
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
}

} // namespace
