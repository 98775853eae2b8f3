// The guides page drawn offscreen in a light and a dark palette: the list of guides, and the
// editor with its branding panel open. KELVORAN_SNAPSHOTS names a folder to keep the pictures
// in, to look at them.
#include "guide_recorder_fixture.h"
#include "guides/step_guide_editor_view.h"
#include "guides/step_guide_organizer_view.h"
#include "support/golden_image.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

using GuidesPageLook = GuideRecorderTest;

QImage settledPicture(QWidget& widget)
{
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return widget.grab().toImage();
}

// Every button shows its whole label and stays inside the view.
void expectButtonsFit(QWidget& view)
{
    for (const QPushButton* button : view.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&view))
            continue;
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_LE(button->mapTo(&view, QPoint(button->width(), 0)).x(), view.width()) << button->text().toStdString();
    }
}

TEST_F(GuidesPageLook, OrganizerAndEditorFitInBothPalettes)
{
    GoldenImage::pinFonts();
    IntelligenceConsent consent(defaults);
    for (const char* title : {"Set up the printer", "Export monthly invoices to the accounting folder", "Single"})
        opened(QString::fromUtf8(title) + QStringLiteral(".kelvguide"), titled(QString::fromUtf8(title), 3));
    const QByteArray folder = qgetenv("KELVORAN_SNAPSHOTS");
    for (const bool dark : {false, true}) {
        const QPalette before = QApplication::palette();
        QApplication::setPalette(GoldenImage::palette(dark));
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        {
            recorder->setProblem(QStringLiteral("This guide is unavailable. Use Open guide to locate it again."));
            StepGuideOrganizer organizer(*recorder, [] {});
            organizer.resize(990, 760);
            organizer.show();
            const QImage shot = settledPicture(organizer);
            if (!folder.isEmpty())
                shot.save(QString::fromUtf8(folder) + "/guides-organizer-" + suffix + ".png");
            expectButtonsFit(organizer);
            EXPECT_EQ(organizer.findChildren<QWidget*>(QStringLiteral("guideRow")).size(), 3);
            recorder->setProblem(QString());
        }
        {
            StepGuideEditor editor(*recorder, {consent, [] { return std::optional<QString>(
                                                              QStringLiteral("No local AI model server answers on "
                                                                             "this computer.")); }},
                                   [] {});
            editor.resize(990, 900);
            editor.show();
            editor.findChild<QPushButton*>(QStringLiteral("branding"))->click();
            recorder->setStatus(QStringLiteral("Guide saved. Autosave is on."));
            const QImage shot = settledPicture(editor);
            if (!folder.isEmpty())
                shot.save(QString::fromUtf8(folder) + "/guides-editor-" + suffix + ".png");
            expectButtonsFit(editor);
            for (const QLabel* label : editor.findChildren<QLabel*>())
                EXPECT_NE(label->textFormat(), Qt::RichText) << label->text().toStdString();
        }
        QApplication::setPalette(before);
    }
}

} // namespace
