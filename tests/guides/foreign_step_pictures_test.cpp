// A guide comes from whoever wrote it. A step picture or logo in a format whose reader loads
// the files it names (SVG) would pull the receiver's own pictures into the guide and all its
// exports, or hold the app in the open of a pipe named there: such a picture is no picture.
#include "guide_recorder_fixture.h"
#include "guides/guide_pdf.h"
#include "guides/step_image.h"
#include "support/naming_svg.h"
#include "support/pipe_trap.h"

#include <QImage>
#include <QProcess>

#include <zlib.h>

namespace {

const QString invalidSteps = QStringLiteral("Guide could not be opened. This guide contains invalid steps.");

QByteArray gzipped(const QByteArray& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

class ForeignStepPictures : public GuideRecorderTest {
protected:
    void SetUp() override
    {
        QImage red(120, 90, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(own));
        ASSERT_TRUE(pipe.made());
    }

    // The SVGs of the user's own picture, plain and compressed, and of the pipe.
    QList<std::pair<const char*, QByteArray>> namingPictures() const
    {
        return {{"the user's picture", namingSvg(own)},
                {"the user's picture, compressed", gzipped(namingSvg(own))},
                {"a pipe", namingSvg(path(QStringLiteral("pipe")))}};
    }

    QImage pdfFirstPage(const StepGuide& guide) const
    {
        const QString pdf = path(QStringLiteral("guide.pdf"));
        writeFile(pdf, renderGuidePDF(guide, QLocale(QLocale::English, QLocale::UnitedStates)));
        const QString prefix = path(QStringLiteral("page"));
        QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "72", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, prefix});
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }

    QString own = path(QStringLiteral("own.png"));
    PipeTrap pipe{path(QStringLiteral("pipe"))};
};

TEST_F(ForeignStepPictures, AStepThatNamesAFileFailsTheOpenAtOnce)
{
    ASSERT_FALSE(QImage::fromData(namingSvg(own)).isNull()) << "Qt reads SVG here, so the refusal is tested";
    opened(QStringLiteral("Mine.kelvguide"), titled(QStringLiteral("Mine"), 2));
    const StepGuide mine = recorder->guide();
    for (const auto& [name, svg] : namingPictures()) {
        StepGuide foreign = titled(QStringLiteral("Foreign"), 3);
        foreign.steps[1].imagePNG = svg;
        const QString at = path(QStringLiteral("Foreign.kelvguide"));
        writeGuide(at, foreign);
        recorder->open(at);
        EXPECT_EQ(recorder->problem(), invalidSteps) << name;
        EXPECT_EQ(recorder->guide(), mine) << name;
    }
    EXPECT_FALSE(pipe.opened()) << "the open waited on the pipe";
}

TEST_F(ForeignStepPictures, PicturesThatNameAFileAreNeitherStepsNorLogos)
{
    opened(QStringLiteral("Mine.kelvguide"), titled(QStringLiteral("Mine"), 1));
    for (const auto& [name, svg] : namingPictures()) {
        // Named as the panel offers them.
        const QString file = path(QStringLiteral("picture.png"));
        writeFile(file, svg);
        asker.readable = file;
        recorder->addScreenshotStep();
        EXPECT_EQ(recorder->guide().steps.size(), 1) << name;
        recorder->chooseLogo();
        EXPECT_FALSE(recorder->guide().logoPNG) << name;
    }
    EXPECT_FALSE(pipe.opened()) << "an import waited on the pipe";
}

// The PDF draws such a logo as it draws any that does not decode: not at all.
TEST_F(ForeignStepPictures, APdfLeavesOutALogoThatNamesAFile)
{
    StepGuide guide = titled(QStringLiteral("Logo"), 1);
    guide.logoPNG = QByteArray("no picture");
    const QImage withoutLogo = pdfFirstPage(guide);
    ASSERT_FALSE(withoutLogo.isNull()) << "pdftoppm drew nothing";
    for (const auto& [name, svg] : namingPictures()) {
        guide.logoPNG = svg;
        EXPECT_EQ(pdfFirstPage(guide), withoutLogo) << name;
    }
    EXPECT_FALSE(pipe.opened()) << "the export waited on the pipe";
}

} // namespace

// A step card reads its picture at the size it shows: that read takes only the same formats.
TEST_F(ForeignStepPictures, AStepCardDrawsNothingOfThem)
{
    for (const auto& [name, svg] : namingPictures())
        EXPECT_TRUE(StepImage::decodeFitted(svg, QSize(400, 300), {}).image.isNull()) << name;
    EXPECT_FALSE(pipe.opened()) << "the card's read waited on the pipe";
}
