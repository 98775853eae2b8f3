#include "guides/guide_file_dialogs.h"
#include "support/pipe_trap.h"
#include "support/shown_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

namespace {

// Runs `answer` on the dialog once it is up.
template <typename Dialog = QFileDialog>
void whenModal(std::type_identity_t<std::function<void(Dialog*)>> answer)
{
    // Owned by the application, and gone once it answered or gave up: its slot owns `answer`.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer), tries = 0]() mutable {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
            return;
        }
        if (++tries >= 500) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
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

TEST(GuideFileDialogs, TheGuideLocationPanelAddsTheExtensionToABareName)
{
    QTemporaryDir dir;
    QTemporaryDir start;
    GuideFileDialogs dialogs(nullptr, dir.path());
    QString title;
    QString folder;
    bool hasMessage = false;
    whenModal([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        for (QLabel* label : dialog->findChildren<QLabel*>())
            hasMessage = hasMessage || label->text() == "Where the guide lives.";
        // Typed as the user types it, so the dialog's own selection cannot win over it.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("Notes"));
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen = dialogs.chooseGuideLocation(
        {QStringLiteral("Save step guide"), QStringLiteral("Walkthrough.kelvguide"),
         QStringLiteral("Where the guide lives."), start.path(), QStringLiteral("kelvguide")});
    EXPECT_EQ(title, "Save step guide");
    EXPECT_EQ(folder, start.path());
    EXPECT_TRUE(hasMessage);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QDir(start.path()).filePath(QStringLiteral("Notes.kelvguide")));
}

TEST(GuideFileDialogs, TheOpenPanelOffersPicturesOrAnyFile)
{
    QTemporaryDir dir;
    GuideFileDialogs dialogs(nullptr, dir.path());
    for (const auto kind : {GuideFileAsker::Readable::picture, GuideFileAsker::Readable::anyFile}) {
        QStringList filters;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        whenModal([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            mode = dialog->fileMode();
            dialog->reject();
        });
        EXPECT_FALSE(dialogs.chooseFileToOpen(QStringLiteral("Choose logo"), kind));
        EXPECT_EQ(mode, QFileDialog::ExistingFile);
        const bool pictures = filters.size() == 1 && filters[0].contains("*.png") && filters[0].contains("*.jpg");
        EXPECT_EQ(pictures, kind == GuideFileAsker::Readable::picture);
    }
}

TEST(GuideFileDialogs, AQuestionIsAnsweredByItsButtons)
{
    GuideFileDialogs dialogs;
    for (const bool accept : {true, false}) {
        QString text;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                if ((button->text() == "Replace") == accept) {
                    button->click();
                    return;
                }
        });
        EXPECT_EQ(dialogs.confirm(QStringLiteral("Replace guide?"), QStringLiteral("It exists."),
                                  QStringLiteral("Replace")),
                  accept);
        EXPECT_EQ(text, "It exists.");
    }
}

// The question quotes the name the user typed: it shows as written and opens no file.
TEST(GuideFileDialogs, AQuestionShowsAQuotedNameAsWritten)
{
    QTemporaryDir dir;
    PipeTrap trap(dir.filePath("trap"));
    ASSERT_TRUE(trap.made());
    const QStringList names = textsThatLookLikeHtml(dir.filePath("trap"));
    GuideFileDialogs dialogs;
    for (const QString& name : names) {
        const QString message = "“" + name + ".kelvguide” already exists.";
        QStringList shown;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            for (QLabel* label : box->findChildren<QLabel*>())
                shown.append(shownText(label));
            box->reject();
        });
        dialogs.confirm(QStringLiteral("Replace guide?"), message, QStringLiteral("Replace"));
        EXPECT_TRUE(shown.contains(message)) << shown.join(" | ").toStdString();
    }
    EXPECT_FALSE(trap.opened());
}

} // namespace
