// A step picture as large as the open check lets through, drawn on its card: the drawing holds
// less than twice the picture's decoded bytes, and a card that goes stops its drawing at once,
// so the program's exit does not wait for it.
#include "hostile_pictures.h"
#include "guides/guide_step.h"
#include "guides/guide_step_picture.h"
#include "guides/step_image.h"
#include "support/event_wait.h"
#include "support/large_pictures.h"
#include "support/png_parts.h"
#include "support/process_memory.h"

#include <QElapsedTimer>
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
        const qint64 held = ProcessMemory::heldWhile(
            [&] { decodes = StepImage::checkForOpening(picture.png) == StepImage::OpenCheck::opens; });
        ASSERT_GE(held, 0) << "the peak resident size cannot be reset here";
        EXPECT_TRUE(decodes);
        std::printf("%s: %lld MB held at most while checking\n", picture.name, held >> 20);
        EXPECT_LT(held, picture.decodedBytes / 4);
    }
}

// Pictures of a few kilobytes whose headers say 17000 x 17000: the open answers each without
// building the picture, holding a small part of it, and refuses what it cannot vouch for.
TEST(HugeStepPicture, TheOpensCheckOfHostilePicturesHoldsLittle)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory, which this measures";
#endif
    constexpr int side = 17000;
    const quint64 rows = PngParts::greyRowBytes(side, side);
    const quint64 interlaced = PngParts::interlacedBytes(side, side, 1);
    const auto grey = [&](int interlace, quint64 inflated) {
        return PngParts::file(PngParts::header(side, side, 8, 0, interlace), {}, PngParts::zeros(inflated));
    };
    const struct {
        const char* name;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"progressive JPEG, colour in full", HostilePictures::jpegClaiming({side, side}, true, "\x11\x11\x11"), false},
        {"progressive JPEG, colour at a quarter", HostilePictures::jpegClaiming({side, side}, true, "\x22\x11\x11"),
         false},
        {"JPEG", HostilePictures::jpegClaiming({side, side}, false), true},
        {"JPEG, one component in its first scan",
         HostilePictures::oneComponentFirstScan(HostilePictures::jpegClaiming({side, side}, false, "\x11\x11\x11")),
         false},
        {"PNG inflating to 8 GB", grey(0, rows + (quint64(8) << 30)), false},
        {"interlaced PNG", grey(1, interlaced), true},
        {"interlaced PNG, a row short", grey(1, interlaced - side), false},
        {"interlaced PNG, data past the rows", grey(1, interlaced + side + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 10 << 20);
        StepImage::OpenCheck answer = StepImage::OpenCheck::stopped;
        QElapsedTimer clock;
        clock.start();
        const qint64 held = ProcessMemory::heldWhile([&] { answer = StepImage::checkForOpening(c.bytes); });
        ASSERT_GE(held, 0) << "the peak resident size cannot be reset here";
        std::printf("%s (%lld bytes): %lld MB held at most while checking, %lld ms\n", c.name,
                    static_cast<long long>(c.bytes.size()), held >> 20, static_cast<long long>(clock.elapsed()));
        EXPECT_EQ(answer, c.opens ? StepImage::OpenCheck::opens : StepImage::OpenCheck::refused);
        // The whole picture would take over a gigabyte at four bytes a pixel.
        EXPECT_LT(held, qint64(64) << 20);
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
