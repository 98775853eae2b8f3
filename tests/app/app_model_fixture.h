#pragma once

// A model over the fake capture engine and a real library in a temporary capture folder.
#include "app/app_model.h"
#include "fake_capture_backend.h"

#include "library/capture_folder_asker.h"
#include "library/library.h"
#include "platform/memory_defaults.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include "support/event_wait.h"

#include <gtest/gtest.h>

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
        return choose.has_value();
    }
    std::optional<QString> chooseFolder(const QString&) override { return choose; }

    std::optional<QString> choose; // absent: the user declines
    int asked = 0;
};

class AppModelFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        captureFolder = temp.filePath("Captures");
        ASSERT_TRUE(QDir().mkpath(captureFolder));
        makeModel(captureFolder);
    }

    // `folder` absent: no capture folder chosen yet.
    void makeModel(const std::optional<QString>& folder, AppModel::Services extra = {})
    {
        model.reset();
        library = std::make_unique<Library>(folder, defaults, temp.filePath("Legacy"));
        library->setFolderAsker(&asker);
        extra.library = library.get();
        extra.capture = &capture;
        model = std::make_unique<AppModel>(defaults, extra);
        model->presentLibrary = [this] { ++presented; };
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
    FakeCaptureBackend capture;
    std::unique_ptr<Library> library;
    std::unique_ptr<AppModel> model;
    int presented = 0;
};
