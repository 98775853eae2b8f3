#include "recognition/redaction_detection.h"

#include "model/kelv_error.h"
#include "support/fake_text_recognizer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

TEST(RedactionDetection, suggestsOneBlockPerSensitiveLineCoveringTheWholeLine)
{
    const QSize size(1000, 500);
    const QList<RecognizedLine> lines{
        {{100, 50, 400, 20}, QStringLiteral("Contact: 555-123-4567 or jane@example.com"), 0.2f},
        {{100, 100, 400, 20}, QStringLiteral("Nothing private here"), 0.9f},
        {{100, 480, 600, 20}, QStringLiteral("IBAN DE12 3456 7890 1234 5678 90"), 0.9f},
        {{100, 480, 600, 20}, QStringLiteral("jane@example.com"), 0.9f},
    };
    const QList<RedactionSuggestion> found = RedactionDetection::suggestions(lines, size);
    ASSERT_EQ(found.size(), 3); // overlapping lines are not merged
    EXPECT_EQ(found[0].category, QStringLiteral("Email address, Phone number"));
    EXPECT_NEAR(found[0].rect.x(), 0.096, 1e-12);
    EXPECT_NEAR(found[0].rect.y(), 0.096, 1e-12);
    EXPECT_NEAR(found[0].rect.width(), 0.408, 1e-12);
    EXPECT_NEAR(found[0].rect.height(), 0.048, 1e-12);
    EXPECT_EQ(found[1].category, QStringLiteral("Payment identifier, Account identifier"));
    EXPECT_DOUBLE_EQ(found[1].rect.bottom(), 1); // the growth below the edge is cut off
    EXPECT_EQ(found[2].category, QStringLiteral("Email address"));
    EXPECT_NE(found[0].id, found[1].id);
}

TEST(RedactionDetection, twoRunsGiveEqualAreasWithNewIds)
{
    FakeTextRecognizer reader;
    reader.lines = {{{0, 0, 100, 10}, QStringLiteral("acct 12345678"), 0.9f}};
    const QImage picture(200, 100, QImage::Format_RGB32);
    const QList<RedactionSuggestion> first = runTask(RedactionDetection::suggestions(reader, picture));
    const QList<RedactionSuggestion> second = runTask(RedactionDetection::suggestions(reader, picture));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first[0].rect, second[0].rect);
    EXPECT_EQ(first[0].category, second[0].category);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(first[0].rect.topLeft(), QPointF(0, 0));
}

TEST(RedactionDetection, nothingSensitiveOrAFailedReading)
{
    FakeTextRecognizer reader;
    reader.lines = {{{0, 0, 100, 10}, QStringLiteral("Account"), 0.9f}, {{0, 20, 100, 10}, QString(), 0.9f}};
    const QImage picture(200, 100, QImage::Format_RGB32);
    EXPECT_TRUE(runTask(RedactionDetection::suggestions(reader, picture)).isEmpty());

    reader.error = std::make_exception_ptr(KelvError(QStringLiteral("The picture could not be read.")));
    EXPECT_THROW(runTask(RedactionDetection::suggestions(reader, picture)), KelvError);
}

} // namespace
