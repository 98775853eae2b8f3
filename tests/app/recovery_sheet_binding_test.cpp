// The interrupted-recordings sheet follows the model's showRecovery flag.
#include "app/recovery_sheet_binding.h"

#include "app_model_fixture.h"
#include "library/recovery_view.h"
#include "support/fake_file_manager.h"

#include "model/kelv_error.h"
#include "platform/track_salvager.h"

#include <QPushButton>
#include <QWidget>

namespace {

class NoSalvage final : public TrackSalvager {
public:
    double copyPlayable(const QString&, const QString&, Container) override
    {
        throw KelvError(QStringLiteral("Nothing can be copied here."));
    }
};

using RecoverySheetBinding = AppModelFixture;

TEST_F(RecoverySheetBinding, OpensWhileTheFlagIsSetAndClearsItWhenClosed)
{
    QWidget window;
    window.show();
    NoSalvage salvager;
    FakeFileManager files;
    bindRecoverySheet(*model, window, salvager, files);
    auto sheets = [&] {
        QList<RecoveryView*> open;
        for (RecoveryView* view : window.findChildren<RecoveryView*>())
            if (view->isVisible())
                open.append(view);
        return open;
    };

    model->setShowRecovery(true);
    ASSERT_EQ(sheets().size(), 1);
    EXPECT_EQ(sheets()[0]->windowModality(), Qt::WindowModal);
    model->setShowRecovery(true);
    EXPECT_EQ(sheets().size(), 1) << "one sheet at a time";

    QPushButton* done = nullptr;
    for (QPushButton* b : sheets()[0]->findChildren<QPushButton*>())
        if (b->text() == "Done")
            done = b;
    ASSERT_NE(done, nullptr);
    done->click();
    EXPECT_TRUE(sheets().isEmpty());
    EXPECT_FALSE(model->showRecovery());

    // Other flows close sheets by clearing the flag.
    model->setShowRecovery(true);
    ASSERT_EQ(sheets().size(), 1);
    model->setShowRecovery(false);
    EXPECT_TRUE(sheets().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return window.findChildren<RecoveryView*>().isEmpty(); })) << "closed sheets go";
}

} // namespace
