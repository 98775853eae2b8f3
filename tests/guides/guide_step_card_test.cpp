#include "guide_fixtures.h"
#include "guides/guide_step_card.h"
#include "guides/guide_step_card_list.h"
#include "guides/guide_step_picture.h"
#include "guides/step_guide_recorder.h"
#include "model/text_characters.h"
#include "support/event_wait.h"
#include "widgets/canvas_input_overlay.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class GuideStepCards : public ::testing::Test {
protected:
    void open(StepGuide guide)
    {
        recorder.setGuide(std::move(guide));
        scroll.setWidget(list);
        scroll.setWidgetResizable(true);
        scroll.resize(760, 640);
        scroll.show();
        settle();
    }
    static void settle()
    {
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }
    GuideStepCard* card(int index) const { return list->cards().value(index); }
    const GuideStep& step(int index) const { return recorder.guide().steps[index]; }
    // Waits until the card's picture is drawn or known not to draw.
    static bool drawn(GuideStepCard* c)
    {
        return waitUntil([c] {
            c->picture()->repaint();
            return c->picture()->ready() || !c->picture()->drawable();
        });
    }

    StepGuideRecorder recorder;
    QScrollArea scroll;
    GuideStepCardList* list = new GuideStepCardList(recorder);
};

TEST_F(GuideStepCards, FirstCannotMoveUpAndLastCannotMoveDown)
{
    const struct {
        int steps;
        QList<bool> up;
        QList<bool> down;
    } cases[] = {
        {1, {false}, {false}},
        {2, {false, true}, {true, false}},
        {3, {false, true, true}, {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        open(GuideFixtures::guideWithSteps(c.steps));
        ASSERT_EQ(list->cards().size(), c.steps);
        for (int i = 0; i < c.steps; ++i) {
            EXPECT_EQ(card(i)->upButton()->isEnabled(), c.up[i]) << i;
            EXPECT_EQ(card(i)->downButton()->isEnabled(), c.down[i]) << i;
        }
    }
}

TEST_F(GuideStepCards, MovingAndRemovingKeepEachCardWithItsStep)
{
    open(GuideFixtures::guideWithSteps(3));
    GuideStepCard* first = card(0);
    const QUuid firstID = step(0).id;
    QTest::mouseClick(first->downButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(step(1).id, firstID);
    EXPECT_EQ(card(1), first);
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("stepNumber"))->text(), QStringLiteral("Step 2"));
    EXPECT_EQ(card(0)->findChild<QLabel*>(QStringLiteral("stepNumber"))->text(), QStringLiteral("Step 1"));
    EXPECT_TRUE(first->upButton()->isEnabled());

    QTest::mouseClick(card(0)->upButton(), Qt::LeftButton); // the first one stays
    QTest::mouseClick(first->removeButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(recorder.guide().steps.size(), 2);
    EXPECT_EQ(list->cards().size(), 2);
    ASSERT_TRUE(recorder.removedStep());
    EXPECT_EQ(recorder.removedStep()->id, firstID);
    EXPECT_EQ(recorder.removedIndex(), 1);
    EXPECT_FALSE(card(1)->downButton()->isEnabled());

    recorder.restoreRemovedStep();
    settle();
    ASSERT_EQ(list->cards().size(), 3);
    EXPECT_EQ(card(1)->step(), firstID);
}

TEST_F(GuideStepCards, InstructionsKeepFiveHundredCharactersAndTheirDraftLine)
{
    StepGuide guide = GuideFixtures::guideWithSteps(3);
    guide.steps[0].generatedInstruction = true;
    guide.steps[1].generatedInstruction = false;
    open(guide);
    // A thumb with a skin tone is one character of four UTF-16 units.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    QString pasted;
    for (int i = 0; i < 300; ++i)
        pasted += QStringLiteral("a") + thumb;
    ASSERT_EQ(TextCharacters::count(pasted), 600);

    const struct {
        int index;
        bool draft;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        GuideStepCard* card = this->card(c.index);
        EXPECT_EQ(card->draftLine()->isVisibleTo(card), c.draft);
        QLineEdit* field = card->instructionField();
        field->selectAll();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        const QString stored = step(c.index).instruction;
        EXPECT_EQ(TextCharacters::count(stored), 500);
        EXPECT_TRUE(pasted.startsWith(stored));
        EXPECT_EQ(field->text(), stored);
        EXPECT_EQ(step(c.index).isDraft(), c.draft);
        EXPECT_EQ(card->draftLine()->isVisibleTo(card), c.draft);

        // Backspace takes a code point at a time: the thumb may go in two presses.
        for (int press = 0; press < 3 && TextCharacters::count(field->text()) == 500; ++press)
            QTest::keyClick(field, Qt::Key_Backspace);
        ASSERT_EQ(TextCharacters::count(step(c.index).instruction), 499);
        QTest::keyClicks(field, QStringLiteral("!"));
        EXPECT_TRUE(step(c.index).instruction.endsWith(QLatin1Char('!')));
        EXPECT_EQ(TextCharacters::count(step(c.index).instruction), 500);
        EXPECT_EQ(card->draftLine()->isVisibleTo(card), c.draft);
    }
    // The other steps' texts were not touched by any card.
    EXPECT_EQ(recorder.guide().steps.size(), 3);
}

TEST_F(GuideStepCards, AReleaseMovesTheTipClampedToThePicture)
{
    open(GuideFixtures::guideWithSteps(1));
    GuideStepCard* card = this->card(0);
    ASSERT_TRUE(drawn(card));
    EditorCanvasInput* input = card->picture()->input();
    EXPECT_EQ(input->geometry(), card->picture()->fittedRect());
    const QSize size = input->size();
    ASSERT_GT(size.width(), 100);
    ASSERT_LE(size.height(), GuideStepPicture::maximumHeight);
    auto at = [&](double x, double y) { return QPoint(int(x * size.width()), int(y * size.height())); };
    const struct {
        const char* name;
        QPointF release;
        QPointF stored;
    } cases[] = {
        {"inside", {0.25, 0.75}, {0.25, 0.75}},
        {"out to the right", {1.4, 0.5}, {1.0, 0.5}},
        {"out above and left", {-0.3, -0.2}, {0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mousePress(input, Qt::LeftButton, {}, at(0.5, 0.5));
        QTest::mouseMove(input, at(c.release.x(), c.release.y()));
        QTest::mouseRelease(input, Qt::LeftButton, {}, at(c.release.x(), c.release.y()));
        EXPECT_NEAR(step(0).click.x(), c.stored.x(), 0.01);
        EXPECT_NEAR(step(0).click.y(), c.stored.y(), 0.01);
    }
}

TEST_F(GuideStepCards, AStepWhosePictureCannotBeReadShowsNeitherPictureNorHint)
{
    const QByteArray good = GuideFixtures::pngOf(320, 200);
    const struct {
        const char* name;
        QByteArray bytes;
        bool shows;
    } cases[] = {
        {"whole picture", good, true},
        {"no picture at all", QByteArray("not a picture"), false},
        // The header reads, the pixels do not.
        {"cut short", good.left(good.size() / 2), false},
    };
    StepGuide guide;
    for (const auto& c : cases)
        guide.steps.append(GuideStep(QString::fromLatin1(c.name), c.bytes, {0.5, 0.5}));
    open(guide);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        GuideStepCard* card = this->card(i);
        scroll.ensureWidgetVisible(card);
        ASSERT_TRUE(drawn(card));
        EXPECT_EQ(card->picture()->isVisibleTo(card), cases[i].shows);
        EXPECT_EQ(card->hint()->isVisibleTo(card), cases[i].shows);
        EXPECT_TRUE(card->instructionField()->isVisibleTo(card));
        EXPECT_EQ(card->instructionField()->text(), QString::fromLatin1(cases[i].name));
    }

    // Moving the step or restyling the marker keeps a broken picture hidden; a good
    // picture brings it back.
    GuideStepCard* cut = card(2);
    QSignalSpy shown(cut->picture(), &GuideStepPicture::drawableChanged);
    StepGuide changed = recorder.guide();
    changed.moveStep(cut->step(), -1);
    changed.marker = GuideMarkerStyle{};
    changed.marker->design = QStringLiteral("square");
    recorder.setGuide(changed);
    settle();
    EXPECT_FALSE(cut->picture()->isVisibleTo(cut));
    EXPECT_TRUE(shown.isEmpty());
    changed.steps[1].imagePNG = good;
    recorder.setGuide(changed);
    settle();
    ASSERT_TRUE(drawn(cut));
    EXPECT_TRUE(cut->picture()->ready());
    EXPECT_TRUE(cut->picture()->isVisibleTo(cut));
    EXPECT_TRUE(cut->hint()->isVisibleTo(cut));
}

TEST_F(GuideStepCards, APictureIsDrawnAgainOnlyWhenWhatItShowsChanges)
{
    open(GuideFixtures::guideWithSteps(2));
    GuideStepCard* first = card(0);
    ASSERT_TRUE(drawn(first));
    ASSERT_TRUE(drawn(card(1)));
    const QUuid firstID = step(0).id;

    auto mine = [firstID](StepGuide& g) -> GuideStep& {
        return g.steps[g.steps[0].id == firstID ? 0 : 1];
    };
    const struct {
        const char* name;
        std::function<void(StepGuide&)> change;
        bool redraws;
    } cases[] = {
        {"instruction", [&](StepGuide& g) { mine(g).instruction = QStringLiteral("Other words"); }, false},
        {"title", [](StepGuide& g) { g.title = QStringLiteral("Renamed"); }, false},
        {"author", [](StepGuide& g) { g.author = QStringLiteral("Ada"); }, false},
        {"click", [&](StepGuide& g) { mine(g).click = {0.1, 0.9}; }, true},
        {"marker size", [](StepGuide& g) { g.marker = GuideMarkerStyle{}; g.marker->scale = 1.4; }, true},
        {"number", [firstID](StepGuide& g) { g.moveStep(firstID, g.steps[0].id == firstID ? 1 : -1); }, true},
        {"picture", [&](StepGuide& g) { mine(g).imagePNG = GuideFixtures::pngOf(50, 40); }, true},
    };
    QSignalSpy renders(first->picture(), &GuideStepPicture::rendered);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(drawn(first));
        const qsizetype before = renders.size();
        StepGuide guide = recorder.guide();
        c.change(guide);
        recorder.setGuide(guide);
        settle();
        scroll.ensureWidgetVisible(first);
        // Once nothing is being drawn, every drawing the change caused has been counted.
        ASSERT_TRUE(waitUntil([&] {
            first->picture()->repaint();
            return first->picture()->ready() && !first->picture()->drawing();
        }));
        EXPECT_EQ(renders.size() - before, c.redraws ? 1 : 0);
    }
}

TEST_F(GuideStepCards, OnlyCardsInSightDrawTheirPictures)
{
    StepGuide guide;
    const QByteArray image = GuideFixtures::pngOf(800, 500);
    for (int i = 0; i < 12; ++i)
        guide.steps.append(GuideStep(QStringLiteral("Step %1").arg(i), image, {0.5, 0.5}));
    open(guide);
    ASSERT_TRUE(drawn(card(0)));
    auto untouched = [&](int index) { return !card(index)->picture()->ready() && !card(index)->picture()->drawing(); };
    for (int i = 3; i < 12; ++i)
        EXPECT_TRUE(untouched(i)) << i;

    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    settle();
    EXPECT_TRUE(drawn(card(11)));
    EXPECT_TRUE(untouched(6));
}

} // namespace
