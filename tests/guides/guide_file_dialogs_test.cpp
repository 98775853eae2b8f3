#include "guides/guide_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs `answer` on the dialog once it is up.
void whenModal(std::function<void(QFileDialog*)> answer)
{
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, tries, poll] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            answer(dialog);
            return;
        }
        if (++*tries < 500)
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(10, *poll);
}

TEST(GuideFileDialogs, TheFolderChooserShowsItsMessage)
{
    QTemporaryDir dir;
    GuideFileDialogs dialogs(nullptr, dir.path());
    bool hasMessage = false;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenModal([&](QFileDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            hasMessage = hasMessage || label->text() == "Pick one.";
        mode = dialog->fileMode();
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen = dialogs.chooseFolder(QStringLiteral("Pick one."));
    EXPECT_TRUE(hasMessage);
    EXPECT_EQ(mode, QFileDialog::Directory);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.path());

    whenModal([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(dialogs.chooseFolder(QStringLiteral("Pick one.")));
}

TEST(GuideFileDialogs, TheSaveDialogOffersTheSuggestedNameAndType)
{
    QTemporaryDir dir;
    GuideFileDialogs dialogs(nullptr, dir.path());
    QStringList filters;
    whenModal([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen = dialogs.chooseFileToSave(QStringLiteral("Q3 review.pdf"), QStringLiteral("pdf"));
    EXPECT_EQ(filters, QStringList{"PDF document (*.pdf)"});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("Q3 review.pdf")));

    whenModal([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(dialogs.chooseFileToSave(QStringLiteral("x.html"), QStringLiteral("html")));
}

} // namespace
