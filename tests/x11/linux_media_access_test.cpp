#include "platform/x11/linux_media_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A stand-in for /dev with the given entries (plain files play the device nodes).
class DeviceTree {
public:
    explicit DeviceTree(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            QDir(dir.path()).mkpath(QFileInfo(entry).path());
            QFile f(dir.filePath(entry));
            f.open(QIODevice::WriteOnly);
        }
    }
    void lock(const QString& entry) { QFile(dir.filePath(entry)).setPermissions({}); }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

QProcessEnvironment environment(const QStringList& variables)
{
    QProcessEnvironment env;
    for (const QString& v : variables)
        env.insert(v.section('=', 0, 0), v.section('=', 1));
    return env;
}

TEST(LinuxMediaAccess, WithoutDevicesNothingRefuses)
{
    DeviceTree tree({});
    LinuxMediaAccess access(tree.path(), environment({}));
    EXPECT_EQ(access.authorizationStatus(MediaType::video), AuthorizationStatus::authorized);
    EXPECT_EQ(access.authorizationStatus(MediaType::audio), AuthorizationStatus::authorized);
    EXPECT_TRUE(access.requestAccess(MediaType::video));
    EXPECT_TRUE(access.devices(MediaType::video).isEmpty());
    EXPECT_TRUE(access.devices(MediaType::audio).isEmpty());
}

TEST(LinuxMediaAccess, MicrophonesAreTheSoundServersDefaultAndAlsaCaptureNodes)
{
    QTemporaryDir runtime;
    QDir(runtime.path()).mkpath("pulse");
    QFile(runtime.filePath("pulse/native")).open(QIODevice::WriteOnly);
    DeviceTree tree({"snd/pcmC0D0p", "snd/pcmC1D0c", "snd/pcmC1D2c", "snd/controlC0"});
    LinuxMediaAccess access(tree.path(), environment({"XDG_RUNTIME_DIR=" + runtime.path()}));
    EXPECT_EQ(access.devices(MediaType::audio), (QList<CaptureDevice>{{"default", "Default microphone"},
                                                                      {"hw:1,0", "Card 1, device 0"},
                                                                      {"hw:1,2", "Card 1, device 2"}}));
    // Locked ALSA nodes do not matter while the sound server answers.
    tree.lock("snd/pcmC1D0c");
    tree.lock("snd/pcmC1D2c");
    EXPECT_EQ(access.authorizationStatus(MediaType::audio), AuthorizationStatus::authorized);
}

TEST(LinuxMediaAccess, LockedDeviceNodesAreRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    DeviceTree tree({"video0", "video1", "snd/pcmC0D0c"});
    tree.lock("video0");
    tree.lock("video1");
    tree.lock("snd/pcmC0D0c");
    LinuxMediaAccess access(tree.path(), environment({}));
    EXPECT_EQ(access.authorizationStatus(MediaType::video), AuthorizationStatus::denied);
    EXPECT_EQ(access.authorizationStatus(MediaType::audio), AuthorizationStatus::denied);
    EXPECT_FALSE(access.requestAccess(MediaType::video));
    EXPECT_FALSE(access.requestAccess(MediaType::audio));
}

TEST(LinuxMediaAccess, AnOpenNodeIsEnough)
{
    DeviceTree tree({"video0", "video1"});
    tree.lock("video0");
    LinuxMediaAccess access(tree.path(), environment({}));
    EXPECT_EQ(access.authorizationStatus(MediaType::video), AuthorizationStatus::authorized);
    // Plain files answer no V4L2 query, so they are not offered as cameras.
    EXPECT_TRUE(access.devices(MediaType::video).isEmpty());
}

} // namespace
