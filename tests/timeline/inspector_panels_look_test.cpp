// The click effects, walkthrough and zoom panels with five rows each, drawn offscreen in a
// light and a dark palette and compared with pictures checked by eye. KELVORAN_SNAPSHOTS
// names a folder to keep them in.
#include "timeline/click_effects_binding.h"
#include "timeline/click_effects_panel.h"
#include "timeline/walkthrough_panel.h"
#include "timeline/zoom_panel.h"

#include "inspector_host.h"
#include "support/golden_image.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Lays out what the last changes asked for, as the event loop would before painting.
QImage settledPicture(QWidget& widget)
{
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return widget.grab().toImage();
}

void check(QWidget& panel, const QString& name)
{
    // The inspector column the video editor gives its panels.
    QWidget frame;
    frame.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(&panel);
    column->addStretch();
    frame.resize(320, frame.sizeHint().height());
    frame.show();
    const QImage shot = settledPicture(frame);
    const QByteArray folder = qgetenv("KELVORAN_SNAPSHOTS");
    if (!folder.isEmpty())
        shot.save(QString::fromUtf8(folder) + "/" + name + ".png");
    GoldenImage::expectMatches(shot, "timeline/" + name);
    panel.setParent(nullptr);
}

TEST(InspectorPanelsLook, FiveRowsEachInBothPalettes)
{
    GoldenImage::pinFonts();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QPalette before = QApplication::palette();
        QApplication::setPalette(GoldenImage::palette(dark));
        {
            InspectorHost host(95);
            host.project.edits.clickEffects = ClickEffects{true, ClickStyle::pulse, "FF654F", 1.25};
            const char* texts[] = {"Open the project settings", "Choose Export",
                                   "Pick the MP4 format and a frame rate that suits the video you made", "", "Done"};
            QList<WalkthroughCue> cues;
            QList<ZoomMarker> markers;
            for (int i = 0; i < 5; ++i) {
                cues << WalkthroughCue(4 + 12.5 * i, 7 + 12.5 * i, QString::fromUtf8(texts[i]), false);
                cues << WalkthroughCue(2 + 17.3 * i, 2.6 + 17.3 * i, QStringLiteral("Step %1").arg(i + 1), true);
                ZoomMarker marker(3 + 15.25 * i, 6 + 15.25 * i);
                marker.scale = 1.2 + 0.4 * i;
                marker.x = 0.2 * i;
                marker.y = 1 - 0.2 * i;
                markers << marker;
            }
            host.project.edits.walkthrough = cues;
            host.project.edits.zoomMarkers = markers;

            ClickEffectsControls clicks(clickEffectsBinding(host.binding()), {});
            check(clicks, "click_effects_" + look);
            WalkthroughControls notes(host.binding(), 20, false, {}, {}, {});
            check(notes, "walkthrough_notes_" + look);
            WalkthroughControls highlights(host.binding(), 95, true, {}, {}, {});
            check(highlights, "walkthrough_clicks_" + look);
            ZoomControls zoom(host.binding(), 20, {}, {});
            check(zoom, "zoom_markers_" + look);
        }
        QApplication::setPalette(before);
    }
}

} // namespace
