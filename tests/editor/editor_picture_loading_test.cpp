// The editor page reads its screenshot off the main thread: built at once with an empty
// canvas, the picture shown once read, read once, and waited for by whatever needs it early.
#include "editor/markup_canvas.h"
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "fake_editor_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>

namespace {

// The reading is held until the test lets it go, and tells where it ran.
struct Gate {
    std::binary_semaphore open{0};
    std::atomic<int> reads{0};
    std::atomic<bool> onMainThread{false};
};

class SlowHost : public FakeEditorHost {
public:
    SlowHost(std::shared_ptr<Gate> gate, std::optional<QImage> picture, std::optional<QString> refusal = {})
        : gate_(std::move(gate)), picture_(std::move(picture)), refusal_(std::move(refusal))
    {
    }
    std::function<std::optional<QImage>()> libraryImageReader(const CaptureProject&) const override
    {
        return [gate = gate_, picture = picture_, refusal = refusal_]() -> std::optional<QImage> {
            gate->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            gate->open.acquire();
            ++gate->reads;
            if (refusal)
                throw KelvError(*refusal);
            return picture;
        };
    }

private:
    std::shared_ptr<Gate> gate_;
    std::optional<QImage> picture_;
    std::optional<QString> refusal_;
};

QImage red(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

CaptureProject shot()
{
    CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), 300, 200);
    project.savedImagePath = QStringLiteral("/nowhere/Shot.png");
    return project;
}

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST(EditorPictureLoading, BuiltAtOnceThenShowsThePictureReadOnceOffTheMainThread)
{
    auto gate = std::make_shared<Gate>();
    auto host = std::make_unique<SlowHost>(gate, red(QSize(300, 200)));
    SlowHost& seen = *host;
    ScreenshotEditorView view(std::move(host), shot());
    view.resize(900, 600);
    view.show();
    auto* canvas = view.findChild<MarkupCanvas*>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(view.editor().loadingOriginal()) << "the page is up while the picture is read";
    EXPECT_TRUE(canvas->inputs().image.isNull());
    EXPECT_EQ(view.findChild<QStackedWidget*>()->currentIndex(), 0) << "no missing-picture page meanwhile";
    // A tall picture takes seconds: meanwhile the page says what it waits for.
    auto* opening = view.findChild<QLabel*>("openingPicture");
    ASSERT_NE(opening, nullptr);
    EXPECT_TRUE(opening->isVisible());
    EXPECT_EQ(opening->text(), "Opening picture…");

    gate->open.release();
    ASSERT_TRUE(waitFor([&] { return !canvas->inputs().image.isNull(); }));
    EXPECT_FALSE(opening->isVisible());
    EXPECT_FALSE(gate->onMainThread);
    EXPECT_EQ(canvas->inputs().image.size(), QSize(300, 200));
    EXPECT_EQ(canvas->inputs().image.pixelColor(5, 5), QColor(Qt::red));
    // Shown again: nothing is read again, from the reader or the host.
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gate->reads, 1);
    EXPECT_EQ(seen.imageReads, 0);
}

TEST(EditorPictureLoading, WhatNeedsThePictureEarlyWaitsForTheRead)
{
    auto gate = std::make_shared<Gate>();
    auto host = std::make_unique<SlowHost>(gate, red(QSize(40, 30)));
    SlowHost& seen = *host;
    ScreenshotEditorView view(std::move(host), shot());
    ScreenshotEditor& editor = view.editor();
    ASSERT_TRUE(editor.loadingOriginal());
    std::thread opener([gate] {
        QThread::msleep(50);
        gate->open.release();
    });
    // Copying before the read ended: the copy is of the picture, not of nothing.
    editor.copyImage();
    opener.join();
    ASSERT_EQ(seen.copies.size(), 1);
    EXPECT_EQ(seen.copies[0].size(), QSize(40, 30));
    EXPECT_EQ(seen.copies[0].pixelColor(1, 1), QColor(Qt::red));
    EXPECT_FALSE(editor.loadingOriginal());
    // The page catches up with the picture.
    auto* canvas = view.findChild<MarkupCanvas*>();
    ASSERT_TRUE(waitFor([&] { return !canvas->inputs().image.isNull(); }));
    EXPECT_EQ(gate->reads, 1);
}

TEST(EditorPictureLoading, ARefusedPictureShowsWhyAndAGoneEditorDropsTheRead)
{
    {
        auto gate = std::make_shared<Gate>();
        ScreenshotEditorView view(std::make_unique<SlowHost>(gate, std::nullopt, QStringLiteral("Too large.")), shot());
        view.show();
        gate->open.release();
        ASSERT_TRUE(waitFor([&] { return !view.editor().loadingOriginal(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(view.findChild<QStackedWidget*>()->currentIndex(), 1);
        EXPECT_EQ(view.findChild<QLabel*>("missingPictureTitle")->text(), "Too large.");
        EXPECT_FALSE(view.findChild<QLabel*>("openingPicture")->isVisible());
    }
    auto gate = std::make_shared<Gate>();
    {
        ScreenshotEditorView view(std::make_unique<SlowHost>(gate, red(QSize(10, 10))), shot());
        view.show();
    }
    // The page is gone before its read ends: the read finishes into nothing.
    gate->open.release();
    ASSERT_TRUE(waitFor([&] { return gate->reads == 1; }));
    QCoreApplication::processEvents();
}

} // namespace
