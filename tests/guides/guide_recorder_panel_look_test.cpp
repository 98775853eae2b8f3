// The step recorder panel in its states, drawn offscreen in a light and a dark palette.
// KELVORAN_SNAPSHOTS names a folder to keep the pictures in, to look at them.
#include "guide_recording_fixture.h"
#include "guides/guide_recorder_panel.h"
#include "guides/guide_recording_controls_view.h"
#include "support/golden_image.h"

#include <QApplication>
#include <QPushButton>

namespace {

class GuideRecorderPanelLook : public GuideRecording {
protected:
    QImage settledPicture(QWidget& widget)
    {
        for (int pass = 0; pass < 8; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return widget.grab().toImage();
    }
};

TEST_F(GuideRecorderPanelLook, EveryStateFitsThePanelInBothPalettes)
{
    GoldenImage::pinFonts();
    const QString longProblem =
        QStringLiteral("Capture failed. ") +
        QStringLiteral("The recorded window was closed or moved to another display before its picture was taken. ")
            .repeated(4);
    struct Case {
        const char* name;
        std::function<void()> enter;
    };
    const Case cases[] = {
        {"recording", [] {}},
        {"paused-problem",
         [&] {
             recorder->togglePause();
             recorder->setProblem(longProblem);
         }},
        {"finishing",
         [&] {
             act();
             recorder->finishRecording();
         }},
    };
    for (const bool dark : {false, true}) {
        const QPalette before = QApplication::palette();
        QApplication::setPalette(GoldenImage::palette(dark));
        for (const Case& c : cases) {
            const QString name = QStringLiteral("recorder-panel-%1-%2").arg(c.name, dark ? "dark" : "light");
            SCOPED_TRACE(name.toStdString());
            recorder->setProblem(QString());
            begin(7);
            c.enter();
            GuideRecorderPanel panel(*recorder);
            panel.show();
            const QImage shot = settledPicture(panel);
            const QByteArray folder = qgetenv("KELVORAN_SNAPSHOTS");
            if (!folder.isEmpty())
                shot.save(QString::fromUtf8(folder) + "/" + name + ".png");
            EXPECT_EQ(panel.size(), GuideRecorderPanel::contentSize);
            // Nothing is cut off at the bottom of the fixed panel.
            QWidget* content = panel.findChild<QWidget*>();
            ASSERT_NE(content, nullptr);
            EXPECT_LE(content->sizeHint().height(), GuideRecorderPanel::contentSize.height());
            for (const QPushButton* button : panel.findChildren<QPushButton*>()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                EXPECT_LE(button->mapTo(&panel, QPoint(button->width(), 0)).x(),
                          GuideRecordingControlsView::viewWidth)
                    << button->text().toStdString();
            }
            if (shots.waiting() > 0)
                shots.release();
            settle();
            recorder->finishRecording();
        }
        QApplication::setPalette(before);
    }
}

} // namespace
