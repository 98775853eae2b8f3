// The canvas tools on each sub-tab, the click-note sheet and the placement prompt, drawn
// offscreen in a light and a dark palette and compared with pictures checked by eye.
// KELVORAN_SNAPSHOTS names a folder to keep them in.
#include "video_editor_fakes.h"

#include "support/golden_image.h"
#include "video-editor/canvas_layout_view.h"
#include "video-editor/click_note_sheet.h"
#include "video-editor/preview_placement_overlay.h"
#include "video-editor/video_editor_state.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QImage settledPicture(QWidget& widget)
{
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return widget.grab().toImage();
}

void check(QWidget& widget, const QString& name)
{
    const QImage shot = settledPicture(widget);
    const QByteArray folder = qgetenv("KELVORAN_SNAPSHOTS");
    if (!folder.isEmpty())
        shot.save(QString::fromUtf8(folder) + "/" + name + ".png");
    GoldenImage::expectMatches(shot, "video-editor/" + name);
}

CaptureProject lookedAt()
{
    CaptureProject project = recordingOf(95);
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    project.edits.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(12, CameraLayout::pip, 1),
                          LayoutCue(40, CameraLayout::split)};
    project.edits.screenFraming = QMap<QString, VideoFraming>{{"pip", VideoFraming{true, 1.605, -0.5, 0.25}}};
    project.edits.cameraFraming = QMap<QString, VideoFraming>{{"pip", VideoFraming{false, 2.2, 0.3, -0.1}}};
    project.edits.cameraSize = 0.35;
    return project;
}

TEST(CanvasLayoutLook, TabsSheetAndPromptInBothPalettes)
{
    GoldenImage::pinFonts();
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QApplication::setPalette(GoldenImage::palette(dark));
        FakeVideoEditorHost host;
        FakePreviewPlayer player;
        VideoEditorState state(host, player, lookedAt());
        state.seek(20);

        // The inspector's "video" page around the tools.
        QWidget page;
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(14, 12, 14, 12);
        column->addWidget(new CanvasLayoutView(state));
        page.resize(330, 400);
        page.show();
        for (const char* tab : {"canvas", "screen", "camera"}) {
            SCOPED_TRACE(tab);
            state.setCanvasTab(QString::fromLatin1(tab));
            check(page, QStringLiteral("canvas-%1-%2").arg(tab, look));
        }

        ClickNoteSheet sheet(state, nullptr);
        state.setNoteText(QStringLiteral("Choose Next to continue"));
        sheet.show();
        check(sheet, "click-note-sheet-" + look);

        QWidget preview;
        preview.setAutoFillBackground(true);
        preview.resize(520, 300);
        PreviewPlacementOverlay overlay(state, &preview);
        preview.show();
        state.chooseZoomFocus();
        state.seek(95);
        state.placeAtTap(overlay.videoRect().center(), overlay.videoRect());
        check(preview, "placement-prompt-" + look);
    }
    QApplication::setPalette(before);
}

} // namespace
