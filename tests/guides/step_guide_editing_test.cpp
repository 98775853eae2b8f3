#include "guide_fixtures.h"
#include "guides/step_guide.h"
#include "guides/step_guide_recorder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QStringList instructions(const StepGuide& guide)
{
    QStringList texts;
    for (const GuideStep& s : guide.steps)
        texts << s.instruction;
    return texts;
}

StepGuide lettered(const QString& letters)
{
    StepGuide guide;
    for (const QChar c : letters)
        guide.steps.append(GuideStep(QString(c), QByteArray("png"), {0.5, 0.5}));
    return guide;
}

TEST(StepGuideEditing, MovingSwapsNeighboursWithinTheGuide)
{
    const StepGuide start = lettered(QStringLiteral("ABCDE"));
    const struct {
        int index;
        int offset;
        QString expected;
    } cases[] = {
        {0, -1, "ABCDE"}, {4, 1, "ABCDE"}, {0, 1, "BACDE"}, {4, -1, "ABCED"},
        {2, -1, "ACBDE"}, {1, 3, "AECDB"}, {1, 4, "ABCDE"}, {2, 0, "ABCDE"},
    };
    for (const auto& c : cases) {
        StepGuide guide = start;
        guide.moveStep(guide.steps[c.index].id, c.offset);
        EXPECT_EQ(instructions(guide).join(QString()), c.expected) << c.index << " by " << c.offset;
    }
    StepGuide guide = start;
    guide.moveStep(QUuid::createUuid(), 1);
    EXPECT_EQ(guide, start);

    // A hand-edited file may hold an id twice: the first one moves.
    StepGuide twice = lettered(QStringLiteral("ABC"));
    twice.steps[2].id = twice.steps[1].id;
    twice.moveStep(twice.steps[1].id, -1);
    EXPECT_EQ(instructions(twice).join(QString()), "BAC");
}

TEST(StepGuideEditing, RemovingAndRestoringAStep)
{
    StepGuideRecorder recorder;
    recorder.setGuide(lettered(QStringLiteral("ABCDE")));
    QSignalSpy guideChanged(&recorder, &StepGuideRecorder::guideChanged);
    QSignalSpy removedChanged(&recorder, &StepGuideRecorder::removedStepChanged);

    const GuideStep second = recorder.guide().steps[1];
    recorder.removeStep(second.id);
    EXPECT_EQ(instructions(recorder.guide()).join(QString()), "ACDE");
    ASSERT_TRUE(recorder.removedStep());
    EXPECT_EQ(*recorder.removedStep(), second);
    EXPECT_EQ(recorder.removedIndex(), 1);
    EXPECT_EQ(guideChanged.size(), 1);
    EXPECT_EQ(removedChanged.size(), 1);

    recorder.restoreRemovedStep();
    EXPECT_EQ(instructions(recorder.guide()).join(QString()), "ABCDE");
    EXPECT_EQ(recorder.guide().steps[1], second);
    EXPECT_FALSE(recorder.removedStep());
    EXPECT_EQ(guideChanged.size(), 2);
    EXPECT_EQ(removedChanged.size(), 2);

    // Nothing remembered: nothing happens.
    recorder.restoreRemovedStep();
    EXPECT_EQ(guideChanged.size(), 2);
    recorder.removeStep(QUuid::createUuid());
    EXPECT_EQ(guideChanged.size(), 2);
    EXPECT_FALSE(recorder.removedStep());

    // The last step comes back last, also when the guide became shorter meanwhile.
    recorder.removeStep(recorder.guide().steps[4].id);
    recorder.setGuide(lettered(QStringLiteral("XY")));
    recorder.restoreRemovedStep();
    EXPECT_EQ(instructions(recorder.guide()).join(QString()), "XYE");
    EXPECT_TRUE(recorder.problem().isEmpty());
}

TEST(StepGuideEditing, OnlyTheLastRemovalCanBeUndone)
{
    StepGuideRecorder recorder;
    recorder.setGuide(lettered(QStringLiteral("ABCDE")));
    recorder.removeStep(recorder.guide().steps[1].id); // B
    recorder.removeStep(recorder.guide().steps[2].id); // D
    EXPECT_EQ(recorder.removedStep()->instruction, "D");
    EXPECT_EQ(recorder.removedIndex(), 2);
    recorder.restoreRemovedStep();
    EXPECT_EQ(instructions(recorder.guide()).join(QString()), "ACDE");
    recorder.restoreRemovedStep();
    EXPECT_EQ(instructions(recorder.guide()).join(QString()), "ACDE");
}

TEST(StepGuideEditing, RestoringIntoAFullGuideIsRefused)
{
    StepGuideRecorder recorder;
    recorder.setGuide(GuideFixtures::guideWithSteps(100));
    const GuideStep removed = recorder.guide().steps[10];
    recorder.removeStep(removed.id);
    StepGuide refilled = recorder.guide();
    refilled.steps.append(GuideStep(QStringLiteral("new"), QByteArray("png"), {0.5, 0.5}));
    recorder.setGuide(refilled);
    recorder.setStatus(QStringLiteral("Earlier status."));
    QSignalSpy problemChanged(&recorder, &StepGuideRecorder::problemChanged);

    recorder.restoreRemovedStep();
    EXPECT_EQ(recorder.guide(), refilled);
    ASSERT_TRUE(recorder.removedStep());
    EXPECT_EQ(*recorder.removedStep(), removed);
    EXPECT_EQ(recorder.problem(), "The guide already has 100 steps. Remove a step before undoing the removal.");
    EXPECT_EQ(problemChanged.size(), 1);
    EXPECT_EQ(recorder.status(), "Earlier status.");

    // Once there is room again the undo still works.
    StepGuide shorter = refilled;
    shorter.steps.removeLast();
    recorder.setGuide(shorter);
    recorder.restoreRemovedStep();
    ASSERT_EQ(recorder.guide().steps.size(), 100);
    EXPECT_EQ(recorder.guide().steps[10], removed);
    EXPECT_FALSE(recorder.removedStep());
}

TEST(StepGuideEditing, TheSameIdTwiceActsOnTheFirst)
{
    StepGuideRecorder recorder;
    StepGuide guide = lettered(QStringLiteral("ABC"));
    guide.steps[2].id = guide.steps[0].id;
    recorder.setGuide(guide);
    recorder.removeStep(guide.steps[0].id);
    EXPECT_EQ(instructions(recorder.guide()).join(QString()), "BC");
    EXPECT_EQ(recorder.removedIndex(), 0);
}

} // namespace
