// A step picture whose reader decodes more than its header says: an icon's directory says
// 16 × 16 around a PNG entry decoded at its own size, and an Apple icon's reader gives no size.
// The open refuses such a step, an export prices it at its whole budget, and a PDF leaves out
// such a logo as it does one that does not decode; none is decoded past what its header told.
#include "guide_recorder_fixture.h"
#include "guides/guide_pdf.h"
#include "guides/guide_validation.h"
#include "guides/marked_steps.h"
#include "guides/step_image.h"
#include "model/kelv_error.h"
#include "support/icon_pictures.h"

#include <QImage>
#include <QProcess>

namespace {

using OpenCheck = StepImage::OpenCheck;

const QString invalidSteps = QStringLiteral("Guide could not be opened. This guide contains invalid steps.");

class UnderstatedStepPictures : public GuideRecorderTest {
protected:
    QImage pdfFirstPage(const StepGuide& guide) const
    {
        const QString pdf = path(QStringLiteral("guide.pdf"));
        writeFile(pdf, renderGuidePDF(guide, QLocale(QLocale::English, QLocale::UnitedStates)));
        const QString prefix = path(QStringLiteral("page"));
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {"-r", "72", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, prefix});
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }
};

// Past what the open decodes whole, and checked without decoding when it stands alone.
QByteArray largeEntry()
{
    return IconPictures::blackPng({8000, 6000});
}

TEST_F(UnderstatedStepPictures, TheOpenRefusesThemAndAnExportPricesThemAtTheBudget)
{
    const QByteArray large = largeEntry();
    const QByteArray small = IconPictures::blackPng({64, 48});
    const struct {
        const char* name;
        QByteArray bytes;
        OpenCheck check;
        qint64 cost;
    } cases[] = {
        {"the large PNG alone", large, OpenCheck::opens, qint64(8000) * 6000 * 4 * 2},
        {"an icon around it", IconPictures::ico(large), OpenCheck::refused, MarkedSteps::budget},
        {"an Apple icon around it", IconPictures::icns(large), OpenCheck::refused, MarkedSteps::budget},
        {"the small PNG alone", small, OpenCheck::opens, qint64(64) * 48 * 4 * 2},
        {"an icon around the small one", IconPictures::ico(small), OpenCheck::refused, MarkedSteps::budget},
        {"an Apple icon around the small one", IconPictures::icns(small), OpenCheck::refused, MarkedSteps::budget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StepImage::checkForOpening(c.bytes), c.check);
        EXPECT_EQ(markedStepCost(c.bytes), c.cost);
        const bool decodes = c.check == OpenCheck::opens;
        EXPECT_EQ(!StepImage::decode(c.bytes).isNull(), decodes);
        EXPECT_EQ(!StepImage::decodeFitted(c.bytes, QSize(160, 120), {}).image.isNull(), decodes);
    }
}

// The first such step fails the open with the open's sentence, and the guide shown stays.
TEST_F(UnderstatedStepPictures, AGuideWithSuchAStepIsNotOpened)
{
    opened(QStringLiteral("Mine.kelvguide"), titled(QStringLiteral("Mine"), 2));
    const StepGuide mine = recorder->guide();
    const QByteArray large = largeEntry();
    for (const QByteArray& icon : {IconPictures::ico(large), IconPictures::icns(large)}) {
        StepGuide foreign = titled(QStringLiteral("Foreign"), 3);
        foreign.steps[1].imagePNG = icon;
        const QString at = path(QStringLiteral("Foreign.kelvguide"));
        writeGuide(at, foreign);
        recorder->open(at);
        EXPECT_EQ(recorder->problem(), invalidSteps);
        EXPECT_EQ(recorder->guide(), mine);

        QString thrown;
        try {
            GuideValidation::check(foreign, GuideValidation::Purpose::opening);
        } catch (const KelvError& error) {
            thrown = error.message();
        }
        EXPECT_EQ(thrown, QStringLiteral("This guide contains invalid steps."));
    }
}

// The logo is not checked at the open; where it is decoded, the same rule drops it, and the
// page is drawn as without a logo.
TEST_F(UnderstatedStepPictures, APdfLeavesOutSuchALogo)
{
    const QByteArray entry = IconPictures::blackPng({400, 300});
    StepGuide guide = titled(QStringLiteral("Logo"), 1);
    guide.logoPNG = QByteArray("no picture");
    const QImage withoutLogo = pdfFirstPage(guide);
    ASSERT_FALSE(withoutLogo.isNull()) << "pdftoppm drew nothing";
    guide.logoPNG = entry;
    ASSERT_NE(pdfFirstPage(guide), withoutLogo) << "the black logo is drawn, so its absence shows";
    for (const QByteArray& icon : {IconPictures::ico(entry), IconPictures::icns(entry)}) {
        guide.logoPNG = icon;
        EXPECT_EQ(pdfFirstPage(guide), withoutLogo);
    }
}

} // namespace
