#include "guide_fixtures.h"
#include "guides/guide_validation.h"
#include "guides/step_guide.h"
#include "model/json_codec.h"
#include "support/thrown_message.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using GuideValidation::Purpose;

const QString invalid = QStringLiteral("This guide contains invalid steps.");

std::optional<QString> problemOpening(const StepGuide& guide)
{
    return thrownMessage([&] { GuideValidation::check(guide, Purpose::opening); });
}

// Graphemes, each several UTF-16 units.
QString emojis(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("👍🏽");
    return text;
}

TEST(GuideValidation, LimitsAtTheirEdges)
{
    StepGuide full = GuideFixtures::guideWithSteps(100);
    full.title = emojis(100);
    full.steps[0].instruction = emojis(500);
    full.steps[1].click = {1.0, 0.0};
    full.steps[2].click = {0.0, 1.0};
    EXPECT_EQ(problemOpening(full), std::nullopt);
    EXPECT_EQ(problemOpening(StepGuide()), std::nullopt);

    const struct {
        const char* name;
        std::function<void(StepGuide&)> change;
    } cases[] = {
        {"101 steps", [](StepGuide& g) { g.steps.append(g.steps.first()); }},
        {"101-character title", [](StepGuide& g) { g.title = emojis(101); }},
        {"501-character instruction", [](StepGuide& g) { g.steps[7].instruction = emojis(501); }},
        {"x above 1", [](StepGuide& g) { g.steps[9].click.rx() = 1.0000001; }},
        {"y below 0", [](StepGuide& g) { g.steps[9].click.ry() = -0.0000001; }},
        {"x not a number", [](StepGuide& g) { g.steps[9].click.rx() = std::numeric_limits<double>::quiet_NaN(); }},
        {"y infinite", [](StepGuide& g) { g.steps[9].click.ry() = std::numeric_limits<double>::infinity(); }},
        {"bytes that are no image", [](StepGuide& g) { g.steps[99].imagePNG = QByteArray("PNG? no"); }},
        {"empty image bytes", [](StepGuide& g) { g.steps[50].imagePNG.clear(); }},
    };
    for (const auto& c : cases) {
        StepGuide broken = full;
        c.change(broken);
        EXPECT_EQ(problemOpening(broken), invalid) << c.name;
    }
}

TEST(GuideValidation, SavingSkipsTheImagesOnly)
{
    StepGuide guide = GuideFixtures::guideWithSteps(2);
    guide.steps[1].imagePNG = QByteArray("not decoded again");
    EXPECT_NO_THROW(GuideValidation::check(guide, Purpose::saving));
    EXPECT_EQ(problemOpening(guide), invalid);

    guide.title = QString(101, QLatin1Char('t'));
    EXPECT_EQ(thrownMessage([&] { GuideValidation::check(guide, Purpose::saving); }), invalid);
}

TEST(GuideValidation, TheFileSizeRule)
{
    EXPECT_NO_THROW(GuideValidation::checkFileSize(255'999'999, Purpose::opening));
    EXPECT_EQ(thrownMessage([] { GuideValidation::checkFileSize(256'000'000, Purpose::opening); }),
              QStringLiteral("This guide is too large to open."));
    EXPECT_NO_THROW(GuideValidation::checkFileSize(255'999'999, Purpose::saving));
    EXPECT_EQ(thrownMessage([] { GuideValidation::checkFileSize(256'000'001, Purpose::saving); }),
              QStringLiteral("This guide is too large to save. Remove some steps and try again."));
}

} // namespace
