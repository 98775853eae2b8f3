// The status bar: the zoom steps with their labels on the way up and down, the save state and
// the way to the saved file.
#include "editor/editor_status_view.h"
#include "editor/editor_zoom.h"
#include "editor_state_fixture.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

namespace {

TEST(EditorZoomSteps, UpFromFitAndDownFromTheTopWithTheirLabels)
{
    struct Step {
        double zoom;
        QString label;
    };
    const QList<Step> up{{1.5, "150%"},     {2.25, "225%"},       {3.375, "337%"}, {5.0625, "506%"},
                         {7.59375, "759%"}, {11.390625, "1139%"}, {16, "1600%"}};
    double zoom = EditorZoom::fit;
    EXPECT_EQ(EditorZoom::label(zoom), "Fit");
    for (const Step& step : up) {
        zoom = EditorZoom::zoomedIn(zoom);
        EXPECT_DOUBLE_EQ(zoom, step.zoom);
        EXPECT_EQ(EditorZoom::label(zoom), step.label);
    }
    EXPECT_EQ(EditorZoom::zoomedIn(zoom), 16);

    const QStringList down{"1066%", "711%", "474%", "316%", "210%", "140%", "Fit"};
    for (const QString& label : down) {
        zoom = EditorZoom::zoomedOut(zoom);
        EXPECT_EQ(EditorZoom::label(zoom), label);
    }
    EXPECT_EQ(zoom, 1);
    EXPECT_EQ(EditorZoom::zoomedOut(zoom), 1);
    EXPECT_EQ(EditorZoom::zoomedOut(1.2), 1) << "never below fit";
}

class StatusBar : public EditorStateFixture {
protected:
    void build(std::optional<QString> savedPath = std::nullopt)
    {
        QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), 400, 300);
        project.savedImagePath = savedPath;
        editor = std::make_unique<ScreenshotEditor>(host, project, picture, [this] { return now; });
        editor->prepareOnAppear();
        bar = std::make_unique<EditorStatusView>(*editor);
        bar->show();
    }
    QAbstractButton* button(const QString& name) const { return bar->findChild<QAbstractButton*>(name); }
    QString fit() const { return button("zoomFit")->text(); }
    QString saveState() const { return bar->findChild<QLabel*>("saveState")->text(); }
    bool showsFileButton() const { return button("showInFileManager")->isVisible(); }

    std::unique_ptr<ScreenshotEditor> editor;
    std::unique_ptr<EditorStatusView> bar;
};

TEST_F(StatusBar, TheZoomButtonsStepAndStopAtTheirEnds)
{
    build();
    EXPECT_EQ(fit(), "Fit");
    EXPECT_FALSE(button("zoomOut")->isEnabled());
    button("zoomIn")->click();
    EXPECT_EQ(fit(), "150%");
    EXPECT_TRUE(button("zoomOut")->isEnabled());
    button("zoomOut")->click();
    EXPECT_EQ(fit(), "Fit");
    EXPECT_EQ(editor->zoom(), 1);

    for (int i = 0; i < 7; ++i)
        button("zoomIn")->click();
    EXPECT_EQ(fit(), "1600%");
    EXPECT_FALSE(button("zoomIn")->isEnabled());
    button("zoomFit")->click();
    EXPECT_EQ(editor->zoom(), 1);

    // A crop puts the zoom back to fit.
    button("zoomIn")->click();
    editor->toggleCrop();
    editor->updateCropDraft(QRectF(0.2, 0.2, 0.5, 0.5));
    editor->applyCrop();
    EXPECT_EQ(fit(), "Fit");
}

TEST_F(StatusBar, ANeverSavedCaptureIsAPreviewUntilItsFirstEdit)
{
    build();
    EXPECT_EQ(saveState(), "Preview only. No image saved yet.");
    EXPECT_FALSE(showsFileButton());
    editor->addMarkup(Markup(MarkupTool::arrow, {QPointF(0.1, 0.1), QPointF(0.2, 0.2)}, QStringLiteral("FF654F")));
    EXPECT_EQ(saveState(), "Unsaved edits");
    EXPECT_FALSE(showsFileButton());
}

TEST_F(StatusBar, ASavedCaptureOffersItsFileAlsoAfterLaterEdits)
{
    build(QStringLiteral("/captures/Screenshots/Shot.JPEG"));
    EXPECT_TRUE(editor->jpeg());
    EXPECT_EQ(saveState(), "Image saved");
    ASSERT_TRUE(showsFileButton());
    EXPECT_EQ(button("showInFileManager")->text(), "Show in File Manager");
    editor->addMarkup(Markup(MarkupTool::arrow, {QPointF(0.1, 0.1), QPointF(0.2, 0.2)}, QStringLiteral("FF654F")));
    EXPECT_EQ(saveState(), "Unsaved edits");
    button("showInFileManager")->click();
    EXPECT_EQ(host.shownFiles, QStringList{"/captures/Screenshots/Shot.JPEG"});

    // The simplify review hides the zoom, not the rest.
    reader.lines = {{QRect(20, 20, 200, 20), QStringLiteral("Settings"), 0.9f}};
    editor->startSimplify();
    ASSERT_TRUE(waitUntil([&] { return editor->showingSimplify(); }));
    EXPECT_FALSE(button("zoomIn")->isVisible());
    EXPECT_TRUE(showsFileButton());
    EXPECT_TRUE(bar->findChild<QLabel*>("saveState")->isVisible());
}

TEST_F(StatusBar, APngCaptureOpensWithPngOutput)
{
    build(QStringLiteral("/captures/Screenshots/Shot.png"));
    EXPECT_FALSE(editor->jpeg());
}

} // namespace
