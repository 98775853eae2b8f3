#include "recognition/text_recognition.h"

#include "model/kelv_error.h"
#include "support/fake_text_recognizer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

RecognizedLine line(QRect box, QString text, float confidence = 0.9f)
{
    return {box, std::move(text), confidence};
}

TEST(TextRecognitionText, joinsLinesInTheReadersOrderAndSkipsLinesWithoutText)
{
    const QList<RecognizedLine> lines{line({0, 300, 50, 10}, QStringLiteral("Bottom")),
                                      line({0, 10, 50, 10}, QString()), line({0, 10, 50, 10}, QStringLiteral(" Top ")),
                                      line({0, 150, 50, 10}, QStringLiteral("Middle"))};
    EXPECT_EQ(TextRecognition::plainText(lines), QStringLiteral("Bottom\n Top \nMiddle"));
    EXPECT_EQ(TextRecognition::plainText({}), QString());
}

TEST(TextRecognitionRegions, growsEachBoxAndCutsItAtThePicturesEdges)
{
    const QSize size(1000, 500);
    const QList<QRectF> regions = TextRecognition::regions({line({0, 100, 200, 50}, QStringLiteral("left edge")),
                                                            line({500, 450, 500, 50}, QString()),
                                                            line({400, 200, 100, 25}, QStringLiteral("inside"))},
                                                           size);
    ASSERT_EQ(regions.size(), 3); // a line without text still has a box
    EXPECT_DOUBLE_EQ(regions[0].x(), 0);
    EXPECT_DOUBLE_EQ(regions[0].width(), 0.2 + 0.003);
    EXPECT_DOUBLE_EQ(regions[0].y(), 0.2 - 0.003);
    EXPECT_DOUBLE_EQ(regions[1].bottom(), 1);
    EXPECT_DOUBLE_EQ(regions[1].right(), 1);
    EXPECT_NEAR(regions[2].x(), 0.397, 1e-12);
    EXPECT_NEAR(regions[2].y(), 0.397, 1e-12);
    EXPECT_NEAR(regions[2].width(), 0.106, 1e-12);
    EXPECT_NEAR(regions[2].height(), 0.056, 1e-12);
}

struct LabelCase {
    const char* name;
    QList<RecognizedLine> lines;
    QPointF point; // pixels of a 1000 x 800 picture
    QString expected;
};

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class NearestLabelTable : public testing::TestWithParam<LabelCase> {};

TEST_P(NearestLabelTable, choosesOnlyAClearSafeLine)
{
    const QSize size(1000, 800);
    const QPointF point(GetParam().point.x() / size.width(), GetParam().point.y() / size.height());
    EXPECT_EQ(TextRecognition::label(GetParam().lines, size, point), GetParam().expected);
}

const QString longLine = QString(101, u'a');
const QString longestLine = QString(99, u'a') + QStringLiteral("e\u0301"); // 100 perceived characters

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestLabelTable,
    testing::Values(
        LabelCase{"noLines", {}, {10, 10}, QString()},
        LabelCase{"pointInsideBox", {line({100, 100, 80, 20}, QStringLiteral("Save"))}, {120, 110}, QStringLiteral("Save")},
        LabelCase{"sixtyPixelsToTheRight",
                  {line({160, 100, 80, 20}, QStringLiteral("Save"))},
                  {100, 110},
                  QStringLiteral("Save")},
        LabelCase{"sixtyOnePixelsToTheRight", {line({161, 100, 80, 20}, QStringLiteral("Save"))}, {100, 110}, QString()},
        LabelCase{
            "sixtyPixelsToTheLeft", {line({20, 100, 80, 20}, QStringLiteral("Save"))}, {160, 110}, QStringLiteral("Save")},
        LabelCase{"twentyFourPixelsAbove",
                  {line({100, 100, 80, 20}, QStringLiteral("Name"))},
                  {120, 144},
                  QStringLiteral("Name")},
        LabelCase{"twentyFivePixelsAbove", {line({100, 100, 80, 20}, QStringLiteral("Name"))}, {120, 145}, QString()},
        LabelCase{"farSingleCandidateInsideLimits",
                  {line({100, 100, 80, 20}, QStringLiteral("Far"))},
                  {40, 144},
                  QStringLiteral("Far")},
        LabelCase{"scoresTenAndFourteenAreAmbiguous",
                  {line({110, 100, 50, 20}, QStringLiteral("Ten")), line({80, 117, 70, 20}, QStringLiteral("Fourteen"))},
                  {100, 110},
                  QString()},
        LabelCase{"scoresTenAndFifteenPickTheFirst",
                  {line({101, 117, 70, 20}, QStringLiteral("Fifteen")), line({110, 100, 50, 20}, QStringLiteral("Ten"))},
                  {100, 110},
                  QStringLiteral("Ten")},
        LabelCase{"equalScoresAreAmbiguous",
                  {line({0, 100, 50, 20}, QStringLiteral("Left")), line({150, 100, 50, 20}, QStringLiteral("Right"))},
                  {100, 110},
                  QString()},
        LabelCase{"verticalGapWeighsDouble",
                  {line({130, 100, 50, 20}, QStringLiteral("Beside")), line({100, 120, 50, 20}, QStringLiteral("Below"))},
                  {110, 110},
                  QString()},
        LabelCase{"emailLineIsNeverALabel",
                  {line({100, 100, 200, 20}, QStringLiteral("jane@example.com"))},
                  {120, 110},
                  QString()},
        LabelCase{"phoneLineIsNeverALabel",
                  {line({100, 100, 200, 20}, QStringLiteral("Call 555-123-4567"))},
                  {120, 110},
                  QString()},
        LabelCase{"sensitiveLineLeavesTheOtherOne",
                  {line({100, 100, 200, 20}, QStringLiteral("jane@example.com")),
                   line({100, 140, 80, 20}, QStringLiteral("Email"))},
                  {120, 125},
                  QStringLiteral("Email")},
        LabelCase{"hundredAndOneCharacters", {line({100, 100, 200, 20}, longLine)}, {120, 110}, QString()},
        LabelCase{"hundredPerceivedCharacters", {line({100, 100, 200, 20}, longestLine)}, {120, 110}, longestLine},
        LabelCase{"confidenceBelowHalf", {line({100, 100, 80, 20}, QStringLiteral("Blurry"), 0.49f)}, {120, 110}, QString()},
        LabelCase{"confidenceOfHalf",
                  {line({100, 100, 80, 20}, QStringLiteral("Fair"), 0.5f)},
                  {120, 110},
                  QStringLiteral("Fair")},
        LabelCase{"confidenceNotANumber",
                  {line({100, 100, 80, 20}, QStringLiteral("Odd"), std::numeric_limits<float>::quiet_NaN())},
                  {120, 110},
                  QString()},
        LabelCase{"textReturnedUntrimmed",
                  {line({100, 100, 80, 20}, QStringLiteral(" Open… "))},
                  {120, 110},
                  QStringLiteral(" Open… ")}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// The limits are pixels of the picture itself, whatever its size: the same layout in a
// picture twice as large puts the line twice as far away.
TEST(TextRecognitionLabel, measuresTheLimitsInThePicturesOwnPixels)
{
    const QList<RecognizedLine> small{line({140, 100, 80, 20}, QStringLiteral("Save"))};
    const QList<RecognizedLine> large{line({280, 200, 160, 40}, QStringLiteral("Save"))};
    const QPointF point(100.0 / 1000, 110.0 / 800);
    EXPECT_EQ(TextRecognition::label(small, {1000, 800}, point), QStringLiteral("Save"));
    EXPECT_EQ(TextRecognition::label(large, {2000, 1600}, point), QString());
}

TEST(TextRecognitionTasks, waitOnTheReaderWithoutHoldingTheMainThread)
{
    FakeTextRecognizer reader;
    reader.lines = {line({10, 10, 100, 20}, QStringLiteral("Open")), line({10, 60, 100, 20}, QStringLiteral("Close"))};
    const QImage picture(200, 100, QImage::Format_RGB32);

    const Task<QString> text = TextRecognition::recognizeText(reader, picture);
    EXPECT_FALSE(text.isDone());
    EXPECT_EQ(runTask(text), QStringLiteral("Open\nClose"));

    const QList<QRectF> regions = runTask(TextRecognition::textRegions(reader, picture));
    ASSERT_EQ(regions.size(), 2);
    EXPECT_NEAR(regions[1].y(), 0.597, 1e-12);
    EXPECT_EQ(runTask(TextRecognition::nearestLabel(reader, picture, {0.3, 0.9})), QStringLiteral("Close"));
    EXPECT_EQ(reader.lastSize, picture.size());
}

TEST(TextRecognitionTasks, passOnTheReadersErrorUnchanged)
{
    FakeTextRecognizer reader;
    const KelvError problem(QStringLiteral("The picture could not be read."));
    reader.error = std::make_exception_ptr(problem);
    const QImage picture(20, 20, QImage::Format_RGB32);
    auto expectProblem = [&](auto task) {
        try {
            runTask(task);
            ADD_FAILURE() << "no error";
        } catch (const KelvError& e) {
            EXPECT_EQ(e, problem);
        }
    };
    expectProblem(TextRecognition::recognizeText(reader, picture));
    expectProblem(TextRecognition::textRegions(reader, picture));
    expectProblem(TextRecognition::nearestLabel(reader, picture, {0.5, 0.5}));
}

} // namespace
