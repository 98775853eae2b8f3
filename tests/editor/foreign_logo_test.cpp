// A project's logo may come with a package from someone else. A logo in a format whose
// reader loads the files it names (SVG) would draw the user's own pictures into every
// screenshot it marks, or hold the app in the open of a pipe named there: it is no logo.
#include "model/capture_branding.h"
#include "model/kelv_error.h"
#include "rendering/branding_renderer.h"
#include "support/golden_image.h"
#include "support/naming_svg.h"
#include "support/pipe_trap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

class ForeignLogo : public testing::Test {
protected:
    void SetUp() override
    {
        GoldenImage::pinFonts();
        ASSERT_TRUE(pipe.made());
        QImage red(120, 90, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(own));
        ASSERT_FALSE(QImage::fromData(namingSvg(own)).isNull()) << "Qt reads SVG here, so the refusal is tested";
    }

    QTemporaryDir dir;
    QString own = dir.filePath("own.png");
    PipeTrap pipe{dir.filePath("pipe")};
};

TEST_F(ForeignLogo, ALogoThatNamesAFileIsNotDrawn)
{
    QImage screenshot(400, 300, QImage::Format_ARGB32_Premultiplied);
    screenshot.fill(QColor(0xF3, 0xF4, 0xF7));
    CaptureBranding branding;
    branding.enabled = true;
    branding.usesLogo = true;
    branding.opacity = 1;
    branding.width = 0.9;
    branding.logoPNG = QByteArray("no picture");
    const QImage withoutLogo = BrandingRenderer::apply(screenshot, branding);
    ASSERT_EQ(withoutLogo, screenshot);
    for (const QString& named : {own, dir.filePath("pipe")}) {
        branding.logoPNG = namingSvg(named);
        EXPECT_EQ(BrandingRenderer::apply(screenshot, branding), withoutLogo) << named.toStdString();
        EXPECT_TRUE(BrandingRenderer::graphic(branding).isNull()) << named.toStdString();
    }
    EXPECT_FALSE(pipe.opened()) << "drawing waited on the pipe";
}

TEST_F(ForeignLogo, ALogoFileThatNamesAFileIsRefused)
{
    for (const QString& name : {QStringLiteral("logo.svg"), QStringLiteral("logo.png")}) {
        for (const QString& named : {own, dir.filePath("pipe")}) {
            const QString file = dir.filePath(name);
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(namingSvg(named));
            out.close();
            QString error = QStringLiteral("(no error)");
            try {
                BrandingRenderer::importLogo(file);
            } catch (const KelvError& e) {
                error = e.message();
            }
            EXPECT_EQ(error, "This logo could not be read. Choose a PNG or JPEG image.")
                << name.toStdString() << " naming " << named.toStdString();
        }
    }
    EXPECT_FALSE(pipe.opened()) << "the import waited on the pipe";
}

// Whether anything opened the watched paths since the watch began: the events are queued as
// the open happens, so reading them after the call needs no wait.
class OpenWatch {
public:
    OpenWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool add(const QString& path)
    {
        return ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_DONT_FOLLOW) >= 0;
    }
    bool opened() const
    {
        char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

// What is not a file is refused from its status, never opened: opening a pipe waits for a
// writer, and the app with it. Only a status that cannot be read gets a reason.
TEST_F(ForeignLogo, WhatIsNoFileIsRefusedUnopened)
{
    const QString unreadable = QStringLiteral("This logo could not be read. Choose a PNG or JPEG image.");
    const QString folder = dir.filePath("folder.png");
    ASSERT_TRUE(QDir().mkdir(folder));
    // A device of the test's own (the one /dev/zero is), so no other program's opens are seen.
    QString device = dir.filePath("device.png");
    const bool ownDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, ::makedev(1, 5)) == 0;
    if (!ownDevice)
        device = QStringLiteral("/dev/zero");
    const QString link = dir.filePath("logo-pipe.png");
    ASSERT_TRUE(QFile::link(dir.filePath("pipe"), link));

    OpenWatch watch;
    ASSERT_TRUE(watch.add(folder));
    if (ownDevice)
        ASSERT_TRUE(watch.add(device));
    const struct {
        const char* what;
        QString path;
        QString error;
        std::function<bool()> opened;
    } cases[] = {
        {"a pipe", dir.filePath("pipe"), unreadable, [&] { return pipe.opened(); }},
        {"a link to a pipe", link, unreadable, [&] { return pipe.opened(); }},
        {"a folder", folder, unreadable, [&] { return watch.opened(); }},
        {"a device", device, unreadable, [&] { return ownDevice && watch.opened(); }},
        {"a name inside a file", own + "/logo.png", "The logo file could not be opened: Not a directory.",
         [] { return false; }},
        {"a link to nothing", dir.filePath("gone.png"), "The logo file could not be opened: No such file or directory.",
         [] { return false; }},
    };
    ASSERT_TRUE(QFile::link(dir.filePath("nothing"), dir.filePath("gone.png")));
    for (const auto& c : cases) {
        QString error = QStringLiteral("(no error)");
        try {
            BrandingRenderer::importLogo(c.path);
        } catch (const KelvError& e) {
            error = e.message();
        }
        EXPECT_EQ(error.toStdString(), c.error.toStdString()) << c.what;
        EXPECT_FALSE(c.opened()) << c.what << " was opened";
    }
}

} // namespace
