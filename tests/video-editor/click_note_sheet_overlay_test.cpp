// The click-note sheet and the placement layer over the preview, on the editor page.
#include "video_editor_fakes.h"

#include "support/event_wait.h"
#include "video-editor/click_note_sheet.h"
#include "video-editor/preview_placement_overlay.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Page {
    Page()
    {
        auto ownHost = std::make_unique<FakeVideoEditorHost>();
        host = ownHost.get();
        auto ownPlayer = std::make_unique<FakePreviewPlayer>();
        player = ownPlayer.get();
        view = std::make_unique<VideoEditorView>(std::move(ownHost), std::move(ownPlayer), recordingOf(60));
        view->resize(1200, 900);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    VideoEditorState& state() const { return view->editor(); }
    ClickNoteSheet* sheet() const { return view->findChild<ClickNoteSheet*>(); }
    // The closed sheet is deleted once control is back in the event loop.
    bool sheetGone() const
    {
        return waitUntil([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return sheet() == nullptr;
        });
    }
    PreviewPlacementOverlay* layer() const { return view->findChild<PreviewPlacementOverlay*>(); }
    QList<WalkthroughCue> notes() const
    {
        return state().project().edits.walkthrough.value_or(QList<WalkthroughCue>{});
    }
    QList<ZoomMarker> zooms() const { return state().project().edits.zoomMarkers.value_or(QList<ZoomMarker>{}); }

    FakeVideoEditorHost* host = nullptr;
    FakePreviewPlayer* player = nullptr;
    std::unique_ptr<VideoEditorView> view;
};

TEST(ClickNoteSheet, OpensWithTheStateTypesAddsAndCancels)
{
    Page page;
    EXPECT_EQ(page.sheet(), nullptr);
    page.state().beginClickNote(RecordedClick{10, 0.5, 0.5, 1});
    ClickNoteSheet* sheet = page.sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), 420);
    auto* add = sheet->findChild<QAbstractButton*>("addNote");
    auto* text = sheet->findChild<QPlainTextEdit*>("clickNoteText");
    ASSERT_TRUE(add && text);
    EXPECT_EQ(text->accessibleName(), "Click note text");
    EXPECT_EQ(text->placeholderText(), "For example: Choose Next to continue");
    EXPECT_FALSE(add->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return text->hasFocus(); })) << "typing can start at once";

    const int threeLines = text->height();
    QTest::keyClicks(text, "   ");
    EXPECT_FALSE(add->isEnabled()) << "blanks cannot be added";
    EXPECT_EQ(text->height(), threeLines) << "a short text keeps three lines";
    QTest::keyClicks(text, "Choose Next");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(page.state().noteText(), "   Choose Next");
    // A long text grows the field to five lines and no further.
    const int line = text->fontMetrics().lineSpacing();
    page.state().setNoteText(QString("word ").repeated(40));
    const int fourLines = text->height();
    EXPECT_GT(fourLines, threeLines);
    page.state().setNoteText(QString("word ").repeated(200));
    EXPECT_EQ(text->height(), threeLines + 2 * line);
    page.state().setNoteText("   Choose Next");
    EXPECT_EQ(text->height(), threeLines);

    // Escape cancels: nothing added, the text kept, the sheet gone.
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(page.state().showingNote());
    ASSERT_TRUE(page.sheetGone());
    EXPECT_TRUE(page.notes().isEmpty());
    EXPECT_EQ(page.state().noteText(), "   Choose Next");

    page.state().beginClickNote(RecordedClick{20, 0.5, 0.5, 1});
    ASSERT_NE(page.sheet(), nullptr);
    text = page.sheet()->findChild<QPlainTextEdit*>("clickNoteText");
    EXPECT_TRUE(text->toPlainText().isEmpty()) << "the next sheet is empty";
    QTest::keyClicks(text, "Open the menu");
    page.sheet()->findChild<QAbstractButton*>("addNote")->click();
    ASSERT_EQ(page.notes().size(), 1);
    EXPECT_EQ(page.notes().first().text, "Open the menu");
    EXPECT_EQ(page.state().inspector(), "walkthrough");
    ASSERT_TRUE(page.sheetGone());
}

TEST(PreviewPlacementOverlay, ShownWhilePlacingAndClickedThroughTheFittedPicture)
{
    Page page;
    PreviewPlacementOverlay* layer = page.layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isVisible());
    page.state().seek(10);
    page.state().chooseZoomFocus();
    ASSERT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->geometry(), page.view->preview().rect()) << "it covers the whole preview";
    auto* prompt = layer->findChild<QLabel*>("placementText");
    EXPECT_EQ(prompt->text(), "Click the preview to place zoom focus");
    EXPECT_EQ(layer->prompt().pos(), QPoint(12, 12));

    // The picture is fitted into the layer; the rest are bars.
    const QRectF picture = layer->videoRect();
    const QSizeF canvas = page.state().canvasSize();
    EXPECT_NEAR(picture.width() / picture.height(), canvas.width() / canvas.height(), 1e-9);
    EXPECT_TRUE(qFuzzyCompare(picture.width(), qreal(layer->width())) ||
                qFuzzyCompare(picture.height(), qreal(layer->height())));
    const QPoint bar = picture.top() > 1 ? QPoint(layer->width() / 2, int(picture.top() / 2))
                                         : QPoint(int(picture.left() / 2), layer->height() / 2);
    QTest::mouseClick(layer, Qt::LeftButton, {}, bar);
    EXPECT_TRUE(layer->isVisible()) << "a click in the bars keeps the prompt";
    EXPECT_TRUE(page.zooms().isEmpty());

    const QPointF target(picture.left() + picture.width() * 0.75, picture.top() + picture.height() * 0.25);
    QTest::mouseClick(layer, Qt::LeftButton, {}, target.toPoint());
    ASSERT_EQ(page.zooms().size(), 1);
    EXPECT_NEAR(page.zooms().first().x, 0.75, 2 / picture.width());
    EXPECT_NEAR(page.zooms().first().y, 0.25, 2 / picture.height());
    EXPECT_FALSE(layer->isVisible());
}

TEST(PreviewPlacementOverlay, PromptNamesTheTargetCancelsAndSaysWhyNoZoomFits)
{
    Page page;
    PreviewPlacementOverlay* layer = page.layer();
    auto* prompt = layer->findChild<QLabel*>("placementText");
    auto* problem = layer->findChild<QLabel*>("placementProblem");
    page.state().placeCue(QUuid::createUuid());
    ASSERT_TRUE(layer->isVisible());
    EXPECT_EQ(prompt->text(), "Click the preview to place the overlay");
    layer->findChild<QAbstractButton*>("cancelPlacement")->click();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(page.host->saved.isEmpty()) << "Cancel commits nothing";

    page.state().seek(60);
    page.state().chooseZoomFocus();
    EXPECT_FALSE(problem->isVisibleTo(layer));
    QTest::mouseClick(layer, Qt::LeftButton, {}, layer->videoRect().center().toPoint());
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(problem->isVisibleTo(layer));
    EXPECT_EQ(problem->text(), "Move the playhead before the trim end to place a zoom.");
    EXPECT_TRUE(page.zooms().isEmpty());

    // A tab of the tab bar removes the prompt and changes nothing.
    page.view->button("tab-audio")->click();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(page.zooms().isEmpty());
    EXPECT_FALSE(page.state().canUndo());

    page.state().chooseZoomFocus();
    EXPECT_FALSE(problem->isVisibleTo(layer)) << "a new placement starts without the old problem";
}

TEST(PreviewPlacementOverlay, StaysAboveASurfaceAddedLater)
{
    Page page;
    page.state().chooseZoomFocus();
    auto* surface = new QWidget(&page.view->preview());
    surface->setGeometry(page.view->preview().rect());
    surface->show();
    QWidget* controls = new QWidget(&page.view->preview());
    controls->setProperty("abovePlacement", true);
    controls->show();
    QCoreApplication::processEvents();
    const QObjectList order = page.view->preview().children();
    const auto position = [&](QObject* o) { return order.indexOf(o); };
    EXPECT_GT(position(page.layer()), position(surface)) << "the picture stays below the layer";
    EXPECT_GT(position(controls), position(page.layer())) << "the playback controls stay above it";
}

} // namespace
