// The access probes against a private display, a sound server of the test's own and a
// stand-in for /dev.
#include "model/kelv_error.h"
#include "platform/x11/linux_access_probes.h"
#include "support/pulse_test_daemon.h"
#include "support/thrown_message.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "private_display.h" // Xlib last: its macros clash with Qt's headers

namespace {

TEST(LinuxAccessProbes, TheDisplayAnswersAOnePixelGrabAndAMissingOneSaysSo)
{
    PrivateDisplay server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    LinuxAccessProbes probes(server.name());
    EXPECT_NO_THROW(probes.screen());
    LinuxAccessProbes nowhere(":4091");
    EXPECT_EQ(thrownMessage([&] { nowhere.screen(); }), "The X display could not be reached.");
}

TEST(LinuxAccessProbes, CamerasAreAllowedWhenANodeOpens)
{
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    LinuxAccessProbes probes({}, dev.path(), {});
    EXPECT_EQ(probes.camera(), AuthorizationStatus::authorized); // none there refuses
    EXPECT_FALSE(probes.cameraPresent());
    QFile node(dev.filePath("video0"));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    EXPECT_EQ(probes.camera(), AuthorizationStatus::authorized);
    EXPECT_TRUE(probes.cameraPresent());
    if (::geteuid() != 0) { // root opens anything
        node.setPermissions({});
        EXPECT_EQ(probes.camera(), AuthorizationStatus::denied);
    }
}

TEST(LinuxAccessProbes, TheMicrophoneNeedsASoundServerThatAccepts)
{
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    {
        PulseTestDaemon pulse;
        ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
        LinuxAccessProbes probes({}, dev.path());
        EXPECT_EQ(probes.microphone(), AuthorizationStatus::authorized);
    }
    QProcessEnvironment gone;
    gone.insert("PULSE_SERVER", "unix:" + dev.filePath("no-server"));
    EXPECT_EQ(LinuxAccessProbes({}, dev.path(), gone).microphone(), AuthorizationStatus::denied);
    // No server and no capture node: nothing to record from.
    EXPECT_EQ(LinuxAccessProbes({}, dev.path(), {}).microphone(), AuthorizationStatus::denied);
}

} // namespace
