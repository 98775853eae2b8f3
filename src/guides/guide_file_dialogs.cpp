#include "guides/guide_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString filterFor(const QString& extension)
{
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("PDF document (*.pdf)");
    if (extension == QLatin1String("html"))
        return QStringLiteral("Web page (*.html)");
    return QStringLiteral("*.%1").arg(extension);
}

void addMessage(QFileDialog& dialog, const QString& message)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid || message.isEmpty())
        return;
    auto* label = new QLabel(message);
    label->setWordWrap(true);
    grid->addWidget(label, grid->rowCount(), 0, 1, -1);
}

std::optional<QString> chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

GuideFileDialogs::GuideFileDialogs(QWidget* parent, QString startFolder)
    : parent_(parent), startFolder_(startFolder.isEmpty() ? QDir::homePath() : std::move(startFolder))
{
}

std::optional<QString> GuideFileDialogs::chooseFolder(const QString& message)
{
    // Qt's own dialog, so the message can stand under the file list.
    QFileDialog dialog(parent_, QStringLiteral("Choose a folder"), startFolder_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    addMessage(dialog, message);
    return chosenFile(dialog);
}

std::optional<QString> GuideFileDialogs::chooseFileToSave(const QString& suggestedName, const QString& extension)
{
    QFileDialog dialog(parent_, QString(), startFolder_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filterFor(extension));
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> GuideFileDialogs::chooseGuideLocation(const GuideLocation& panel)
{
    QFileDialog dialog(parent_, panel.title, panel.startFolder.isEmpty() ? startFolder_ : panel.startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(panel.defaultSuffix);
    dialog.selectFile(panel.suggestedName);
    addMessage(dialog, panel.message);
    return chosenFile(dialog);
}

std::optional<QString> GuideFileDialogs::chooseFileToOpen(const QString& title, Readable kind)
{
    QFileDialog dialog(parent_, title, startFolder_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (kind == Readable::picture)
        dialog.setNameFilter(QStringLiteral("PNG or JPEG image (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG)"));
    return chosenFile(dialog);
}

bool GuideFileDialogs::confirm(const QString& title, const QString& message, const QString& acceptLabel)
{
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(acceptLabel, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(accept);
    box.exec();
    return box.clickedButton() == accept;
}
