// The timeline pane of a busy recording, drawn offscreen in a light and a dark palette and
// compared with pictures checked by eye. KELVORAN_SNAPSHOTS names a folder to keep them in.
#include "timeline_host.h"

#include "support/golden_image.h"

#include <QTest>

#include <gmock/gmock.h>

namespace {

TEST(TimelineLook, ABusyRecordingWithASelectionSplitsAndDeletions)
{
    GoldenImage::pinFonts();
    const QByteArray keep = qgetenv("KELVORAN_SNAPSHOTS");
    for (const bool dark : {false, true}) {
        TimelineHost host(busyRecording(), 60);
        host.selection = TimelineSection{48, 75};
        host.view->setPalette(GoldenImage::palette(dark));
        host.view->setAutoFillBackground(true);
        host.view->resize(900, host.view->sizeHint().height());
        host.view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.view.get()));
        host.view->refresh();
        const QImage picture = host.view->grab().toImage();
        const QString name = dark ? QStringLiteral("timeline/busy_dark") : QStringLiteral("timeline/busy_light");
        if (!keep.isEmpty())
            picture.save(QString::fromLocal8Bit(keep) + u'/' + name.section(u'/', 1) + QStringLiteral(".png"));
        GoldenImage::expectMatches(picture, name);
    }
}

} // namespace
