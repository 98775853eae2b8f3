// The inspector column on the zoom, clicks, audio and walkthrough tabs, drawn offscreen in a
// light and a dark palette and compared with pictures checked by eye. KELVORAN_SNAPSHOTS
// names a folder to keep them in.
#include "inspector_fakes.h"
#include "video_editor_fakes.h"

#include "support/golden_image.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_inspector_view.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QImage settledPicture(QWidget& widget)
{
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return widget.grab().toImage();
}

CaptureProject lookedAt()
{
    CaptureProject project = recordingOf(95);
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    project.edits.microphoneVolume = 0.8f;
    project.edits.systemVolume = 0.35f;
    project.edits.end = 90;
    project.clicks = QList<RecordedClick>{{3.2, 0.2, 0.3, 1}, {41, 0.5, 0.5, 1}, {92, 0.7, 0.2, 1}};
    project.edits.clickEffects = ClickEffects{true, ClickStyle::ripple, QStringLiteral("6545EE"), 1.0};
    project.edits.walkthrough = QList<WalkthroughCue>{WalkthroughCue(12, 15, QStringLiteral("Choose Export"), false)};
    ZoomMarker zoom(20, 23);
    project.edits.zoomMarkers = QList<ZoomMarker>{zoom};
    return project;
}

TEST(VideoInspectorLook, FourTabsInBothPalettes)
{
    GoldenImage::pinFonts();
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(GoldenImage::palette(dark));
        InspectorEditorHost host;
        FakePreviewPlayer player;
        VideoEditorState state(host, player, lookedAt());
        state.seek(41);
        VideoInspectorView view(state, host);
        view.setAutoFillBackground(true);
        view.resize(330, 760);
        view.show();
        for (const char* key : {"zoom", "clicks", "audio", "walkthrough"}) {
            SCOPED_TRACE(key);
            state.selectTab(QString::fromLatin1(key));
            const QImage shot = settledPicture(view);
            const QString name = QStringLiteral("inspector-%1-%2").arg(key, dark ? "dark" : "light");
            const QByteArray folder = qgetenv("KELVORAN_SNAPSHOTS");
            if (!folder.isEmpty())
                shot.save(QString::fromUtf8(folder) + "/" + name + ".png");
            GoldenImage::expectMatches(shot, "video-editor/" + name);
        }
    }
    QApplication::setPalette(before);
}

} // namespace
