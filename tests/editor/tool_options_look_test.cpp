// The options strip and its two panels drawn offscreen in a light and a dark palette and
// compared with pictures checked by eye. KELVORAN_SNAPSHOTS names a folder to keep them in.
#include "editor/annotation_inspector_panel.h"
#include "widgets/color_well_view.h"
#include "widgets/popover_panel.h"
#include "editor/shadow_toolbar_controls_view.h"
#include "editor/tool_options_bar_view.h"
#include "editor_state_fixture.h"
#include "support/golden_image.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class ToolOptionsLook : public EditorStateFixture {
protected:
    void SetUp() override { GoldenImage::pinFonts(); }

    // The swatch's middle shows the colour itself, not the text colour of a button style.
    static void expectSwatch(const ColorWellView& well, const QColor& colour)
    {
        const QImage picture = well.swatch()->grab().toImage();
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_EQ(middle.rgb(), colour.rgb()) << qPrintable(well.title());
    }
    // Lays out what the last changes asked for, as the event loop would before painting.
    static QImage settledPicture(QWidget& widget)
    {
        // Each layout pass can ask its parent for another.
        for (int pass = 0; pass < 8; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return widget.grab().toImage();
    }
    static void keep(const QImage& picture, const QString& name)
    {
        const QByteArray folder = qgetenv("KELVORAN_SNAPSHOTS");
        if (!folder.isEmpty())
            picture.save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
};

TEST_F(ToolOptionsLook, StripAndPanelsInBothPalettes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QPalette before = QApplication::palette();
        QApplication::setPalette(GoldenImage::palette(dark));
        {
            std::unique_ptr<ScreenshotEditor> editor = make();
            AnnotationInspectorPanel strip(*editor);
            strip.setAutoFillBackground(true);
            strip.resize(900, 90);
            strip.show();

            // A selected rectangle with a fill of its own.
            editor->selectTool(MarkupTool::rectangle);
            Markup box(MarkupTool::rectangle, {QPointF(0.1, 0.1), QPointF(0.3, 0.3)}, QStringLiteral("2E7DF6"));
            box.style = MarkupStyle();
            box.style->fill = true;
            box.style->fillColor = QStringLiteral("FFD60A");
            box.style->shadow = true;
            editor->addMarkup(box);
            auto* color = strip.findChild<ColorWellView*>("color");
            expectSwatch(*color, QColor(0x2E, 0x7D, 0xF6));
            expectSwatch(*strip.findChild<ColorWellView*>("fillColor"), QColor(0xFF, 0xD6, 0x0A));
            QImage shot = settledPicture(strip);
            keep(shot, "options-rectangle-" + look);
            GoldenImage::expectMatches(shot, "editor/options_rectangle_" + look);

            QTest::mouseClick(strip.optionsBar().shadowControls().settingsButton(), Qt::LeftButton);
            PopoverPanel* shadow = strip.optionsBar().shadowControls().settingsPanel();
            ASSERT_NE(shadow, nullptr);
            expectSwatch(*shadow->findChild<ColorWellView*>("shadowColor"), Qt::black);
            shot = settledPicture(*shadow);
            keep(shot, "shadow-panel-" + look);
            GoldenImage::expectMatches(shot, "editor/shadow_panel_" + look);
            shadow->hide();

            // The text tool with its row above the bar, then a magnifier and its panel.
            editor->selectTool(MarkupTool::text);
            shot = settledPicture(strip);
            keep(shot, "options-text-" + look);
            GoldenImage::expectMatches(shot, "editor/options_text_" + look);

            editor->selectTool(MarkupTool::magnify);
            Markup lens(MarkupTool::magnify, {QPointF(0.5, 0.2), QPointF(0.7, 0.6)}, QStringLiteral("FF654F"));
            lens.sourceRect = QRectF(0.1, 0.5, 0.1, 0.1);
            editor->addMarkup(lens);
            shot = settledPicture(strip);
            keep(shot, "options-magnify-" + look);
            GoldenImage::expectMatches(shot, "editor/options_magnify_" + look);
            QTest::mouseClick(strip.findChild<QPushButton*>("magnifierAppearance"), Qt::LeftButton);
            PopoverPanel* magnifier = strip.optionsBar().magnifierPanel();
            ASSERT_NE(magnifier, nullptr);
            shot = settledPicture(*magnifier);
            keep(shot, "magnifier-panel-" + look);
            GoldenImage::expectMatches(shot, "editor/magnifier_panel_" + look);
        }
        QApplication::setPalette(before);
    }
}

} // namespace
