// The one alert shows every error of the model and every problem of the library in turn.
#include "app/alert_queue.h"

#include "app_model_fixture.h"
#include "app/content_state.h"

namespace {

using AlertQueueTest = AppModelFixture;

TEST_F(AlertQueueTest, QueuesErrorsAndProblemsInTheOrderTheyCome)
{
    AlertQueue alerts(*model);
    EXPECT_TRUE(alerts.current().isNull());

    library->setProblem(QString("The favourite could not be saved."));
    model->setError("First error.");
    model->setError("Second error."); // replaces the first in the model, not in the queue
    EXPECT_EQ(alerts.pending(), 3);
    EXPECT_EQ(alerts.current(), "The favourite could not be saved.");

    alerts.dismiss();
    EXPECT_FALSE(library->problem().has_value()) << "nothing more from the library waits";
    EXPECT_EQ(alerts.current(), "First error.");
    alerts.dismiss();
    EXPECT_EQ(model->error(), "Second error.") << "the model's last error still waits";
    EXPECT_EQ(alerts.current(), "Second error.");
    alerts.dismiss();
    EXPECT_TRUE(model->error().isNull());
    EXPECT_TRUE(alerts.current().isNull());
    alerts.dismiss(); // nothing left: no harm
    EXPECT_EQ(alerts.pending(), 0);
}

TEST_F(AlertQueueTest, BothSetBeforeTheWindowShowTheModelsFirst)
{
    library->setProblem(QString("Library problem."));
    model->setError("Model error.");
    AlertQueue alerts(*model);
    EXPECT_EQ(alerts.current(), "Model error.");
    alerts.dismiss();
    EXPECT_EQ(alerts.current(), "Library problem.");
}

TEST_F(AlertQueueTest, TheSameTextSetAgainIsNotShownTwice)
{
    AlertQueue alerts(*model);
    library->setProblem(QString("Same."));
    library->setProblem(std::nullopt);
    library->setProblem(QString("Same."));
    EXPECT_EQ(alerts.pending(), 1);
}

using ContentStateTest = AppModelFixture;

TEST_F(ContentStateTest, ReactsToTheGuideRequestAndToAFreshScreenshot)
{
    ContentState state(*model);
    state.selectPage("library");
    state.setSearch("  ");

    model->setSelection(QUuid::createUuid());
    model->setShowStepGuide(true);
    EXPECT_EQ(state.page(), "guides");
    EXPECT_TRUE(model->selection().isNull());
    EXPECT_FALSE(model->showStepGuide()) << "the request is lowered again";

    QImage shot(20, 20, QImage::Format_RGB32);
    shot.fill(Qt::blue);
    model->showClipboardPreview(shot);
    EXPECT_EQ(state.page(), "capture");
    EXPECT_EQ(state.search(), "  ") << "the search survives page changes";
}

} // namespace
