#pragma once

#include "editor/screenshot_editor.h"
#include "fake_editor_host.h"
#include "support/fake_text_recognizer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// An editor over a 1000 × 500 white screenshot, with a text reader that answers from a list,
// a recording host and a clock the test moves by hand.
class EditorStateFixture : public testing::Test {
protected:
    EditorStateFixture() { host.recognizer = &reader; }

    std::unique_ptr<ScreenshotEditor> make(QImage picture = {})
    {
        if (picture.isNull()) {
            picture = QImage(1000, 500, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
        }
        CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), picture.width(), picture.height());
        auto editor = std::make_unique<ScreenshotEditor>(host, project, picture, [this] { return now; });
        editor->prepareOnAppear();
        return editor;
    }
    void advance(std::chrono::milliseconds step) { now += step; }

    // A text annotation of the given size (a fraction of the width), added and selected.
    static Markup addText(ScreenshotEditor& editor, double fontSize = 0.05)
    {
        Markup mark(MarkupTool::text, {QPointF(0.1, 0.1), QPointF(0.4, 0.2)}, QStringLiteral("Note"),
                    QStringLiteral("FF654F"));
        mark.fontSize = fontSize;
        editor.addMarkup(mark);
        return mark;
    }

    FakeTextRecognizer reader;
    FakeEditorHost host;
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
};
