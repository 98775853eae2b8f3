#pragma once

// A model over the real capture service on an in-memory display server, the real region
// selector played by a RegionAnswerer, and a real library in a temporary capture folder.
#include "app/app_model.h"
#include "app/screenshot_flow.h"
#include "capture/capture_service.h"
#include "support/fake_screen_capture.h"
#include "support/region_answerer.h"

#include "library/capture_folder_asker.h"
#include "library/library.h"
#include "platform/memory_defaults.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A page taller than the screen: distinct rows so every scroll position is unambiguous.
inline QImage page(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(random.bounded(256), (y * 3) % 256, (x + y) % 256);
    }
    return image;
}

class AnsweringAsker : public CaptureFolderAsker {
public:
    bool askToChooseNow() override
    {
        ++asked;
        if (onAsk)
            onAsk();
        return choose.has_value();
    }
    std::optional<QString> chooseFolder(const QString&) override { return choose; }

    std::optional<QString> choose; // absent: the user declines
    int asked = 0;
    std::function<void()> onAsk;
};

class AppModelFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        captureFolder = temp.filePath("Captures");
        ASSERT_TRUE(QDir().mkpath(captureFolder));
        // One display, as large as the screen the overlays cover, named like it.
        QScreen* primary = QGuiApplication::primaryScreen();
        const QSize size = primary->geometry().size();
        screen.content.displays = {ShareableDisplay{1, primary->name(), QRect(QPoint(0, 0), size)}};
        screen.content.mainDisplayID = 1;
        screen.screenList = {ScreenInfo{1, QSizeF(size), 1.0}};
        QImage desktop(size, QImage::Format_RGB32);
        desktop.fill(Qt::darkCyan);
        screen.displayImages.insert(1, desktop);
        makeModel(captureFolder);
    }

    // The display shows `frames` one per grab, each as large as the display, and the
    // screenshot target is the whole display.
    void showFrames(const std::deque<QImage>& frames)
    {
        const QSize size = frames.front().size();
        screen.content.displays[0].frame = QRect(QPoint(0, 0), size);
        screen.screenList[0].size = QSizeF(size);
        screen.nextDisplayImages = frames;
        defaults.setString("captureTarget", "display");
    }

    int grabs() const { return int(screen.log.filter("grab ").size()); }

    // `folder` absent: no capture folder chosen yet.
    void makeModel(const std::optional<QString>& folder, AppModel::Services extra = {})
    {
        model.reset();
        library = std::make_unique<Library>(folder, defaults, temp.filePath("Legacy"));
        library->setFolderAsker(&asker);
        extra.library = library.get();
        extra.capture = &capture;
        model = std::make_unique<AppModel>(defaults, extra);
        QObject::connect(model.get(), &AppModel::mainWindowRequested, [this] { ++presented; });
    }

    // Waits until the running flow has given `busy` back.
    void settle()
    {
        ASSERT_TRUE(waitUntil([this] { return !model->busy(); })) << "the flow did not finish";
    }

    QTemporaryDir temp;
    QString captureFolder;
    MemoryDefaults defaults;
    AnsweringAsker asker;
    FakeScreenCapture screen;
    FakeMediaAccess media;
    CaptureService capture{screen, screen, media, defaults};
    RegionAnswerer regions;
    std::unique_ptr<Library> library;
    std::unique_ptr<AppModel> model;
    int presented = 0;
};
