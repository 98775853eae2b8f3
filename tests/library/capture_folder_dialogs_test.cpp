#include "library/capture_folder_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `answer` on the dialog once it is up.
void whenModal(std::function<void(QWidget*)> answer)
{
    // Owned by the application, and gone once it answered or gave up: its slot owns `answer`.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer), tries = 0]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
            return;
        }
        if (++tries >= 200) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

QPushButton* buttonTitled(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST(CaptureFolderDialogs, PromptShowsItsTextsAndReportsTheButton)
{
    CaptureFolderDialogs dialogs;
    for (const auto& [button, expected] :
         {std::pair{QString("Choose folder…"), true}, std::pair{QString("Not now"), false}}) {
        QString text;
        QString informative;
        whenModal([&, button = button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            text = box->text();
            informative = box->informativeText();
            ASSERT_TRUE(buttonTitled(box, button));
            buttonTitled(box, button)->click();
        });
        EXPECT_EQ(dialogs.askToChooseNow(), expected);
        EXPECT_EQ(text, "Choose your capture folder");
        EXPECT_EQ(informative,
                  "Start with Documents, or choose another folder. Kelvoran creates a Kelvoran folder with Screenshots "
                  "and Recordings inside.\n\nYour choice is remembered. You can change it in Settings. Existing "
                  "captures are copied safely, and originals are kept.");
    }
}

TEST(CaptureFolderDialogs, ChooserOffersTheFolderItStartsIn)
{
    QTemporaryDir tmp;
    CaptureFolderDialogs dialogs;
    QString title;
    bool hasMessage = false;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>())
            hasMessage = hasMessage || label->text() == "Select a folder for your captures.";
        EXPECT_TRUE(buttonTitled(dialog, "Use this location"));
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen = dialogs.chooseFolder(tmp.path());
    EXPECT_EQ(title, "Choose where Kelvoran saves captures");
    EXPECT_TRUE(hasMessage);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, tmp.path());

    whenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(dialogs.chooseFolder(tmp.path()));
}

} // namespace
