#include "guide_recorder_fixture.h"
#include "platform/chat_server.h"
#include "platform/local_ai/local_ai_endpoint.h"
#include "platform/local_ai/local_ai_model.h"
#include "recognition/intelligence_tools.h"
#include "support/event_wait.h"

#include <QSignalSpy>

namespace {

const QString ready = QStringLiteral("Local AI drafts are ready. Review every instruction for accuracy.");
const QString protectedEvidence = QStringLiteral("Protected field. Do not describe or infer its contents.");

QString evidence(int n)
{
    return QStringLiteral("Action: click\nControl label: Button %1\nVisible field text: \n"
                          "Text near click in captured image (not a verified control label): ")
        .arg(n);
}

// A guide of recorded steps, each with its evidence and its first instruction.
StepGuide recordedGuide(int count)
{
    StepGuide guide = GuideFixtures::guideWithSteps(count);
    for (int i = 0; i < count; ++i) {
        guide.steps[i].actionEvidence = evidence(i + 1);
        guide.steps[i].instruction = QStringLiteral("Click Button %1.").arg(i + 1);
    }
    return guide;
}

class InstructionDrafting : public GuideRecorderTest {
protected:
    // Waits for the request about step `n` (counted from 1) and answers it.
    void answer(int n, const QString& text)
    {
        ASSERT_TRUE(waitUntil([&] { return model.calls.size() >= n; })) << "no request for step " << n;
        ASSERT_EQ(model.calls.size(), n);
        model.calls[n - 1].answer.resolve(text);
    }
    void waitForEnd() { ASSERT_TRUE(waitUntil([&] { return !recorder->drafting(); })); }
    QString instruction(int index) const { return recorder->guide().steps[index].instruction; }
};

TEST_F(InstructionDrafting, AGuideWithoutStepsIsReadyAtOnce)
{
    recorder->draftInstructions();
    EXPECT_FALSE(recorder->drafting());
    EXPECT_EQ(recorder->status(), ready);
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST_F(InstructionDrafting, DraftsEachRecordedStepInOrderAndSavesAfterEach)
{
    const QString at = opened(QStringLiteral("Drafted.kelvguide"), recordedGuide(2));
    QSignalSpy drafting(recorder.get(), &StepGuideRecorder::draftingChanged);
    recorder->draftInstructions();
    EXPECT_TRUE(recorder->drafting());

    answer(1, QStringLiteral("\n\n  Click Save to keep your changes.  \n"));
    ASSERT_TRUE(waitUntil([&] { return instruction(0) == "Click Save to keep your changes."; }));
    EXPECT_TRUE(recorder->guide().steps[0].isDraft());
    EXPECT_EQ(readGuide(at).steps[0].instruction, "Click Save to keep your changes.") << "saved before step 2";
    EXPECT_EQ(model.calls[0].instructions, IntelligenceTools::stepInstructionText);
    EXPECT_TRUE(model.calls[0].prompt.endsWith(evidence(1)));

    answer(2, QString(600, QLatin1Char('w')));
    waitForEnd();
    EXPECT_EQ(instruction(1), QString(500, QLatin1Char('w')));
    EXPECT_EQ(recorder->status(), ready);
    EXPECT_EQ(recorder->problem(), QString());
    EXPECT_EQ(readGuide(at), recorder->guide());
    EXPECT_EQ(drafting.size(), 2);
}

TEST_F(InstructionDrafting, ProtectedAndUnrecordedStepsAreNeverSent)
{
    StepGuide guide = recordedGuide(3);
    guide.steps[0].actionEvidence = protectedEvidence;
    guide.steps[0].instruction = QStringLiteral("Enter your password or private information.");
    guide.steps[1].actionEvidence.reset();
    guide.steps[1].instruction = QStringLiteral("Describe this step.");
    opened(QStringLiteral("Mixed.kelvguide"), guide);

    recorder->draftInstructions();
    answer(1, QStringLiteral("Click Button 3."));
    waitForEnd();
    ASSERT_EQ(model.calls.size(), 1);
    EXPECT_FALSE(model.calls[0].prompt.contains("Protected field"));
    EXPECT_EQ(instruction(0), "Enter your password or private information.");
    EXPECT_EQ(instruction(1), "Describe this step.");
    EXPECT_FALSE(recorder->guide().steps[0].isDraft() || recorder->guide().steps[1].isDraft());
    EXPECT_TRUE(recorder->guide().steps[2].isDraft());
}

TEST_F(InstructionDrafting, AnEditOrARemovalDuringDraftingWins)
{
    opened(QStringLiteral("Edited.kelvguide"), recordedGuide(3));
    recorder->draftInstructions();
    ASSERT_TRUE(waitUntil([&] { return model.calls.size() == 1; }));

    // While step 1 is drafted the user rewrites step 2 and removes step 3.
    StepGuide edited = recorder->guide();
    edited.steps[1].instruction = QStringLiteral("My own words.");
    recorder->setGuide(edited);
    recorder->removeStep(recorder->guide().steps[2].id);
    // A step added now is not drafted.
    edited = recorder->guide();
    edited.steps.append(GuideFixtures::step(QStringLiteral("Later.")));
    edited.steps.last().actionEvidence = evidence(9);
    recorder->setGuide(edited);

    answer(1, QStringLiteral("Drafted one."));
    answer(2, QStringLiteral("Drafted two."));
    answer(3, QStringLiteral("Drafted three."));
    waitForEnd();
    EXPECT_EQ(model.calls.size(), 3);
    ASSERT_EQ(recorder->guide().steps.size(), 3);
    EXPECT_EQ(instruction(0), "Drafted one.");
    EXPECT_EQ(instruction(1), "My own words.");
    EXPECT_FALSE(recorder->guide().steps[1].isDraft());
    EXPECT_EQ(instruction(2), "Later.");
    EXPECT_EQ(recorder->status(), ready);
}

TEST_F(InstructionDrafting, AnErrorKeepsWhatWasDraftedAndStops)
{
    const QString at = opened(QStringLiteral("Failing.kelvguide"), recordedGuide(5));
    recorder->draftInstructions();
    answer(1, QStringLiteral("First."));
    answer(2, QStringLiteral("Second."));
    ASSERT_TRUE(waitUntil([&] { return model.calls.size() == 3; }));
    model.calls[2].answer.fail(KelvError(QStringLiteral("The local AI server stopped answering.")));
    waitForEnd();

    EXPECT_EQ(recorder->problem(),
              "Local AI could not finish. Recorded steps remain editable. The local AI server stopped answering.");
    EXPECT_NE(recorder->status(), ready);
    EXPECT_EQ(model.calls.size(), 3);
    EXPECT_EQ(instruction(0), "First.");
    EXPECT_EQ(instruction(1), "Second.");
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(instruction(i), QStringLiteral("Click Button %1.").arg(i + 1));
    EXPECT_EQ(readGuide(at), recorder->guide());
}

TEST_F(InstructionDrafting, StartingTwiceRunsOneTask)
{
    opened(QStringLiteral("Twice.kelvguide"), recordedGuide(1));
    recorder->draftInstructions();
    recorder->draftInstructions();
    ASSERT_TRUE(waitUntil([&] { return model.calls.size() == 1; }));
    spin(50);
    EXPECT_EQ(model.calls.size(), 1);
    answer(1, QStringLiteral("Once."));
    waitForEnd();
    EXPECT_EQ(model.calls.size(), 1);
}

TEST_F(InstructionDrafting, CancellingIsSilentAndDropsTheLateAnswer)
{
    opened(QStringLiteral("Cancelled.kelvguide"), recordedGuide(2));
    recorder->setStatus(QString());
    recorder->draftInstructions();
    ASSERT_TRUE(waitUntil([&] { return model.calls.size() == 1; }));
    recorder->cancelDrafting();
    waitForEnd();
    EXPECT_TRUE(model.calls[0].cancelled);
    EXPECT_EQ(recorder->problem(), QString());
    EXPECT_EQ(recorder->status(), QString());
    EXPECT_EQ(instruction(0), "Click Button 1.");
    EXPECT_EQ(model.calls.size(), 1);

    // Opening another guide cancels too.
    recorder->draftInstructions();
    ASSERT_TRUE(waitUntil([&] { return model.calls.size() == 2; }));
    opened(QStringLiteral("Other.kelvguide"), recordedGuide(2));
    waitForEnd();
    EXPECT_TRUE(model.calls[1].cancelled);
    EXPECT_EQ(recorder->status(), QString());
}

TEST_F(InstructionDrafting, AModelThatCannotBeUsedStartsNothing)
{
    opened(QStringLiteral("Unavailable.kelvguide"), recordedGuide(1));
    model.state = LanguageModelAvailability::notAnswering;
    recorder->draftInstructions();
    EXPECT_FALSE(recorder->drafting());
    EXPECT_EQ(recorder->problem(), *availabilityMessage(LanguageModelAvailability::notAnswering));
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST_F(InstructionDrafting, DestroyingTheRecorderWhileDraftingIsSafe)
{
    opened(QStringLiteral("Gone.kelvguide"), recordedGuide(2));
    recorder->draftInstructions();
    ASSERT_TRUE(waitUntil([&] { return model.calls.size() == 1; }));
    recorder.reset();
    spin(50);
    EXPECT_TRUE(model.calls[0].cancelled);
    EXPECT_EQ(model.calls.size(), 1);
}

// The same drafting against a chat server on the loopback interface, through the real model.
TEST_F(InstructionDrafting, DraftsThroughALocalChatServer)
{
    ChatServer server;
    server.serveModel(ChatServer::chatAnswer("\\n Click Button 1 to continue. \\n"));
    defaults.setString(LocalAIEndpoint::settingKey, server.base());
    LocalAIModel local(defaults);
    GuideAccessibility access(status, &asker);
    StepGuideRecorder served(&asker, {defaults, local, access});

    StepGuide guide = recordedGuide(2);
    guide.steps[1].actionEvidence = protectedEvidence;
    const QString at = path(QStringLiteral("Served.kelvguide"));
    writeGuide(at, guide);
    served.open(at);
    ASSERT_EQ(served.problem(), QString());

    served.draftInstructions();
    ASSERT_TRUE(waitUntil([&] { return !served.drafting(); }, 20000));
    EXPECT_EQ(served.problem(), QString());
    EXPECT_EQ(served.status(), ready);
    EXPECT_EQ(served.guide().steps[0].instruction, "Click Button 1 to continue.");
    EXPECT_EQ(readGuide(at).steps[0].instruction, "Click Button 1 to continue.");
    const auto chats = server.requestsTo("/v1/chat/completions");
    ASSERT_EQ(chats.size(), 1);
    EXPECT_TRUE(chats[0].body.contains("Control label: Button 1"));
    EXPECT_FALSE(chats[0].body.contains("Protected field"));
}

} // namespace
