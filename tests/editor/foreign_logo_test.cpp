// A project's logo may come with a package from someone else. A logo in a format whose
// reader loads the files it names (SVG) would draw the user's own pictures into every
// screenshot it marks, or hold the app in the open of a pipe named there: it is no logo.
#include "model/capture_branding.h"
#include "model/kelv_error.h"
#include "rendering/branding_renderer.h"
#include "support/golden_image.h"
#include "support/naming_svg.h"
#include "support/pipe_trap.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
