#include "guide_fixtures.h"
#include "guides/guide_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(GuideEdits, ClickPointsAreBroughtIntoThePicture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QPointF given;
        QPointF stored;
    } cases[] = {
        {{0.3, 0.7}, {0.3, 0.7}}, {{1.2, 0.5}, {1.0, 0.5}}, {{-0.1, 2}, {0, 1}},
        {{nan, 0.4}, {0, 0.4}},   {{0.4, nan}, {0.4, 0}},   {{inf, -inf}, {1, 0}},
        {{0, 1}, {0, 1}},
    };
    for (const auto& c : cases) {
        StepGuide guide = GuideFixtures::guideWithSteps(2);
        const QUuid id = guide.steps[1].id;
        const QPointF before = guide.steps[0].click;
        GuideEdits::moveClick(guide, id, c.given);
        EXPECT_EQ(guide.steps[1].click, c.stored) << c.given.x() << "," << c.given.y();
        EXPECT_EQ(guide.steps[0].click, before);
    }
}

TEST(GuideEdits, AStepThatHasGoneReadsEmptyAndTakesNoWrites)
{
    StepGuide guide = GuideFixtures::guideWithSteps(2);
    const StepGuide before = guide;
    const QUuid gone = QUuid::createUuid();
    EXPECT_EQ(GuideEdits::instruction(guide, gone), QString());
    EXPECT_FALSE(GuideEdits::setInstruction(guide, gone, QStringLiteral("x")));
    EXPECT_FALSE(GuideEdits::moveClick(guide, gone, {0.1, 0.1}));
    EXPECT_EQ(guide, before);
    EXPECT_EQ(GuideEdits::instruction(guide, guide.steps[1].id), QStringLiteral("Step text 2"));
}

} // namespace
