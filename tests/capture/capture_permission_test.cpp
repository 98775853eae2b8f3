#include "capture/capture_permission.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(CapturePermission, CasesKeepTheirRawValuesTitlesAndAnchorsInOrder)
{
    struct Row {
        const char* raw;
        const char* title;
        const char* anchor;
    };
    const Row rows[] = {
        {"screenRecording", "Screen & System Audio Recording", "Privacy_ScreenCapture"},
        {"camera", "Camera", "Privacy_Camera"},
        {"microphone", "Microphone", "Privacy_Microphone"},
    };
    const QList<CapturePermission> all = CapturePermission::allCases();
    ASSERT_EQ(all.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(all[i].rawValue(), QString::fromLatin1(rows[i].raw));
        EXPECT_EQ(all[i].title(), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(all[i].settingsAnchor(), QString::fromLatin1(rows[i].anchor));
        auto decoded = CapturePermission::fromRawValue(QString::fromLatin1(rows[i].raw));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, all[i]);
    }
    for (const char* unknown : {"Screen", "", "Camera", "screenrecording"})
        EXPECT_FALSE(CapturePermission::fromRawValue(QString::fromLatin1(unknown))) << unknown;
}

TEST(CapturePermission, NameComesFromDisplayNameThenApplicationNameThenKelvoran)
{
    EXPECT_EQ(CapturePermission::applicationName("Kelvoran Beta", "kelvoran"), "Kelvoran Beta");
    EXPECT_EQ(CapturePermission::applicationName("", "Capturer"), "Capturer");
    EXPECT_EQ(CapturePermission::applicationName("", ""), "Kelvoran");
}

TEST(CapturePermission, MessageNamesTheProgramTwiceAndTheLinuxStep)
{
    struct Row {
        CapturePermission::Case value;
        const char* expected;
    };
    const Row rows[] = {
        {CapturePermission::screenRecording,
         "Run Capturer in an X11 session to allow Screen & System Audio Recording, then return and try again. "
         "Reopen Capturer after you switch sessions."},
        {CapturePermission::camera,
         "Add your user to the video group to give Capturer the Camera, then return and try again. "
         "Reopen Capturer after you log in again."},
        {CapturePermission::microphone,
         "Start the sound server (PipeWire or PulseAudio) to give Capturer the Microphone, then return and try "
         "again. Reopen Capturer if it still cannot hear it."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CapturePermission(row.value).message("Capturer"), QString::fromUtf8(row.expected));
}

TEST(CapturePermission, ThrownPermissionDescribesItselfWithTheLiveName)
{
    try {
        throw CapturePermission(CapturePermission::microphone);
    } catch (const CapturePermission& p) {
        EXPECT_EQ(p.value(), CapturePermission::microphone);
        EXPECT_EQ(QString::fromUtf8(p.what()), p.errorDescription());
        EXPECT_TRUE(p.errorDescription().contains(QCoreApplication::applicationName()));
    }
}

TEST(CapturePermission, SettingsTryTheCurrentAddressThenTheOlderOneWithTheSameAnchor)
{
    QList<QUrl> asked;
    const bool opened = CapturePermission(CapturePermission::microphone).openSystemSettings([&](const QUrl& url) {
        asked.append(url);
        return false;
    });
    EXPECT_FALSE(opened);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].toString(),
              "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Microphone");
    EXPECT_EQ(asked[1].toString(), "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone");

    asked.clear();
    EXPECT_TRUE(CapturePermission(CapturePermission::camera).openSystemSettings([&](const QUrl& url) {
        asked.append(url);
        return true;
    }));
    EXPECT_EQ(asked.size(), 1); // the first one opened: the older form is never tried
}

} // namespace
