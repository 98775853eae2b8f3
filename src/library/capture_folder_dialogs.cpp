#include "library/capture_folder_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

CaptureFolderDialogs::CaptureFolderDialogs(QWidget* parent) : parent_(parent) {}

bool CaptureFolderDialogs::askToChooseNow()
{
    QMessageBox alert(parent_);
    alert.setText(QStringLiteral("Choose your capture folder"));
    alert.setInformativeText(
        QStringLiteral("Start with Documents, or choose another folder. Kelvoran creates a Kelvoran folder with "
                       "Screenshots and Recordings inside.\n\nYour choice is remembered. You can change it in "
                       "Settings. Existing captures are copied safely, and originals are kept."));
    QPushButton* choose = alert.addButton(QStringLiteral("Choose folder…"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Not now"), QMessageBox::RejectRole);
    alert.setDefaultButton(choose);
    alert.exec();
    return alert.clickedButton() == choose;
}

std::optional<QString> CaptureFolderDialogs::chooseFolder(const QString& startFolder)
{
    // Qt's own dialog, so the accept button can carry its label.
    QFileDialog dialog(parent_, QStringLiteral("Choose where Kelvoran saves captures"), startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Use this location"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(new QLabel(QStringLiteral("Select a folder for your captures.")), grid->rowCount(), 0, 1, -1);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
