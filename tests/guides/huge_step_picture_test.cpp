// A step picture as large as the open check lets through, drawn on its card: the drawing holds
// less than twice the picture's decoded bytes, and a card that goes stops its drawing at once,
// so the program's exit does not wait for it.
#include "guides/guide_step.h"
#include "guides/guide_step_picture.h"
#include "guides/step_image.h"
#include "support/event_wait.h"
#include "support/large_pictures.h"
#include "support/process_memory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QColor colour(40, 120, 200);

struct Picture {
    const char* name;
    QByteArray png;
    qint64 decodedBytes; // what Qt's reader makes of the whole picture
};

// Written once: each takes a few seconds to compress.
const std::vector<Picture>& pictures()
{
    static const std::vector<Picture> made = [] {
        const QSize size(17000, 17000);
        const qint64 pixels = qint64(size.width()) * size.height();
        return std::vector<Picture>{
            // Read into four bytes a pixel.
            {"8-bit colour", LargePictures::solidPng(size, colour), pixels * 4},
            // Read into one byte a pixel, which Qt's reader cannot shrink as it reads.
            {"palette", LargePictures::solidPng(size, colour, true), pixels},
        };
    }();
    return made;
}

std::unique_ptr<GuideStepPicture> card(const QByteArray& png)
{
    auto view = std::make_unique<GuideStepPicture>([](QPointF) {});
    view->show(GuideStep(QStringLiteral("Look at the whole screen."), png, {0.3, 0.3}), 1, GuideMarkerStyle{});
    view->resize(640, GuideStepPicture::maximumHeight);
    view->QWidget::show();
    return view;
}

TEST(HugeStepPicture, ItsCardHoldsLessThanTwiceThePictureWhileDrawingIt)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory, which this measures";
#endif
    for (const Picture& picture : pictures()) {
        SCOPED_TRACE(picture.name);
        std::unique_ptr<GuideStepPicture> view;
        const qint64 held = ProcessMemory::heldWhile([&] {
            view = card(picture.png);
            waitUntil(
                [&] {
                    view->repaint();
                    return view->ready() || !view->drawable();
                },
                240000);
        });
        ASSERT_GE(held, 0) << "the peak resident size cannot be reset here";
        std::printf("%s: %lld MB held at most while drawing, the picture %lld MB\n", picture.name,
                    held >> 20, picture.decodedBytes >> 20);
        ASSERT_TRUE(view->ready()) << "the picture was not drawn";
        EXPECT_LT(held, 2 * picture.decodedBytes);
        // The picture is drawn in its colour, away from the pointer.
        const QImage shown = view->grab().toImage();
        const QRect fitted = view->fittedRect();
        const QColor corner = shown.pixelColor(fitted.right() - 2, fitted.bottom() - 2);
        EXPECT_NEAR(corner.red(), colour.red(), 2);
        EXPECT_NEAR(corner.green(), colour.green(), 2);
        EXPECT_NEAR(corner.blue(), colour.blue(), 2);
    }
}

// Opening a guide checks that each step decodes: for such a picture, without decoding it.
TEST(HugeStepPicture, TheOpensCheckHoldsAFractionOfThePicture)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory, which this measures";
#endif
    for (const Picture& picture : pictures()) {
        SCOPED_TRACE(picture.name);
        bool decodes = false;
        const qint64 held = ProcessMemory::heldWhile([&] { decodes = StepImage::decodes(picture.png); });
        ASSERT_GE(held, 0) << "the peak resident size cannot be reset here";
        EXPECT_TRUE(decodes);
        std::printf("%s: %lld MB held at most while checking\n", picture.name, held >> 20);
        EXPECT_LT(held, picture.decodedBytes / 4);
    }
}

TEST(HugeStepPicture, ACardThatGoesStopsItsDrawing)
{
    for (const Picture& picture : pictures()) {
        SCOPED_TRACE(picture.name);
        ASSERT_TRUE(picture.png.isDetached());
        std::unique_ptr<GuideStepPicture> view = card(picture.png);
        ASSERT_TRUE(waitUntil([&] {
            view->repaint();
            return view->drawing();
        }));
        view.reset();
        // The drawing's job holds the last copy of the bytes until it ends, on whichever pool
        // it runs. The program's exit waits for every job, and must end within two seconds.
        EXPECT_TRUE(waitUntil([&] { return picture.png.isDetached(); }, 2000)) << "the drawing went on";
        ASSERT_TRUE(waitUntil([&] { return picture.png.isDetached(); }, 240000));
    }
}

} // namespace
