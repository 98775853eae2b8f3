#include "guide_recording_fixture.h"
#include "guides/guide_recorder_panel.h"
#include "guides/guide_recording_controls_view.h"
#include "support/pipe_trap.h"
#include "support/shown_text.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>

#include <QLabel>
#include <QPushButton>

namespace {

class GuideRecordingControls : public GuideRecording {
protected:
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : view.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    QStringList labels() const
    {
        QStringList texts;
        for (const QLabel* label : view.findChildren<QLabel*>())
            texts.append(label->text());
        return texts;
    }

    GuideRecordingControlsView view{*recorder};
};

TEST_F(GuideRecordingControls, LabelsAndEnablingFollowTheRecorder)
{
    struct Case {
        const char* state;
        std::function<void()> enter;
        QString headline;
        QString pause;
        bool pauseEnabled;
        bool addEnabled;
        QString finish;
        bool finishEnabled;
    };
    const Case cases[] = {
        {"recording", [] {}, "Recording steps • 2", "Pause", true, true, "Stop and edit", true},
        {"paused", [this] { recorder->togglePause(); }, "Step recorder paused", "Resume", true, false, "Stop and edit",
         true},
        {"finishing",
         [this] {
             act();
             recorder->finishRecording();
         },
         "Recording steps • 2", "Pause", false, false, "Finishing…", false},
        {"finishing while paused",
         [this] {
             act();
             recorder->pauseRecording();
             recorder->finishRecording();
         },
         "Step recorder paused", "Resume", false, false, "Finishing…", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        begin(2);
        c.enter();
        EXPECT_EQ(labels().first(), c.headline);
        QPushButton* pause = button(c.pause);
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->isEnabled(), c.pauseEnabled);
        ASSERT_NE(button("Add step"), nullptr);
        EXPECT_EQ(button("Add step")->isEnabled(), c.addEnabled);
        ASSERT_NE(button("Save"), nullptr);
        EXPECT_TRUE(button("Save")->isEnabled());
        QPushButton* finish = button(c.finish);
        ASSERT_NE(finish, nullptr);
        EXPECT_EQ(finish->isEnabled(), c.finishEnabled);
        // End whatever runs before the next case.
        if (shots.waiting() > 0)
            shots.release();
        settle();
        recorder->finishRecording();
        EXPECT_FALSE(recorder->recording());
    }
}

TEST_F(GuideRecordingControls, AFreshGuideCountsZeroAndTheButtonsReachTheRecorder)
{
    begin();
    EXPECT_EQ(labels().first(), "Recording steps • 0");
    button("Add step")->click();
    EXPECT_EQ(shots.asked, 1);
    releaseAndSettle();
    settle();
    EXPECT_EQ(labels().first(), "Recording steps • 1");

    button("Pause")->click();
    EXPECT_TRUE(recorder->paused());
    recorder->setProblem("Something went wrong.");
    button("Save")->click();
    EXPECT_EQ(recorder->problem(), QString());
    EXPECT_TRUE(labels().contains("Guide saved. Autosave is on."));
    button("Resume")->click();
    EXPECT_FALSE(recorder->paused());
    button("Stop and edit")->click();
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(finished, 1);
}

TEST_F(GuideRecordingControls, AProblemShowsInsteadOfTheStatusCutToThreeLines)
{
    begin();
    recorder->setProblem(QString("Capture failed. ") + QString("The window went away before it could be read. ").repeated(8));
    QLabel* status = view.findChildren<QLabel*>().at(1);
    EXPECT_TRUE(status->text().startsWith("Capture failed. "));
    EXPECT_TRUE(status->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(status->text().count('\n'), 2);
    const int width = GuideRecordingControlsView::viewWidth - 2 * GuideRecordingControlsView::padding;
    for (const QString& line : status->text().split('\n'))
        EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(line), width) << line.toStdString();

    recorder->setProblem(QString());
    EXPECT_EQ(status->text(), recorder->status());
}

TEST_F(GuideRecordingControls, AStatusOrProblemShowsAsWrittenInTheLineAndItsTip)
{
    // Either may quote a guide's file name or another program's words.
    QTemporaryDir folder;
    PipeTrap trap(folder.filePath("trap"));
    ASSERT_TRUE(trap.made());
    const QStringList texts = textsThatLookLikeHtml(folder.filePath("trap"));
    struct Road {
        const char* what;
        void (StepGuideRecorder::*set)(QString);
    };
    const Road roads[] = {{"status", &StepGuideRecorder::setStatus}, {"problem", &StepGuideRecorder::setProblem}};
    begin();
    view.show();
    QLabel* status = view.findChildren<QLabel*>().at(1);
    for (const Road& road : roads) {
        for (const QString& text : texts) {
            SCOPED_TRACE(road.what + (": " + text.toStdString()));
            (recorder.get()->*road.set)(text);
            EXPECT_EQ(shownText(status), text);
            QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), status->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(status, &help);
            EXPECT_EQ(shownToolTip(), text);
            QToolTip::hideText();
        }
        recorder->setProblem(QString());
    }
    EXPECT_FALSE(trap.opened());
}

TEST(GuideRecorderPanel, SitsEightyPixelsFromTheLeftAndBottomEdges)
{
    EXPECT_EQ(GuideRecorderPanel::placement(QRect(0, 0, 1920, 1080)), QRect(80, 780, 400, 220));
    EXPECT_EQ(GuideRecorderPanel::placement(QRect(1920, 0, 1280, 1024)), QRect(2000, 724, 400, 220));
}

} // namespace
