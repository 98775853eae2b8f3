// The program's own quit, as AppLifecycle makes it when none is given, in a running event
// loop with the redaction review open over a window: the review turns down its window's
// close, which called off Qt's quit, yet sheets do not count as work.
#include "app/app_lifecycle.h"
#include "recognition/redaction_review_sheet.h"

#include "support/fake_app_controls.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(AppLifecycleQuit, EveryQuitEndsTheEventLoopWhileTheRedactionReviewIsOpen)
{
    const struct {
        const char* way;
        std::function<void(AppLifecycle&)> quit;
    } cases[] = {
        {"the menu bar's Quit", [](AppLifecycle& l) { l.requestQuit(); }},
        {"the tray's Quit Kelvoran", [](AppLifecycle& l) { l.quitFromMenu(); }},
        {"SIGTERM", [](AppLifecycle& l) { l.stopThenQuit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        FakeAppControls model;
        AppLifecycle lifecycle(&model);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPointer<RedactionReview> review = new RedactionReview(
            picture, {}, [](const QList<RedactionSuggestion>&) {}, [] {}, &window);
        review->open();
        ASSERT_TRUE(review->isVisible());

        // Still running long after the quit: the review is closed by its own hand and the
        // loop ended, so the test can go on and report it.
        bool heldOn = false;
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [&] {
            heldOn = true;
            if (review)
                review->done(QDialog::Rejected);
            QCoreApplication::exit(1);
        });
        stuck.start(30000);
        QTimer::singleShot(0, &window, [&] { c.quit(lifecycle); });
        const int code = QApplication::exec();

        EXPECT_FALSE(heldOn) << "the quit was called off";
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(model.errors.isEmpty()) << "a sheet is no work to refuse the quit for";
        delete review;
    }
}

} // namespace
