#include "guides/guide_file_dialogs.h"

#include <QDir>
#include <QFileDialog>

namespace {

QString filterFor(const QString& extension)
{
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("PDF document (*.pdf)");
    if (extension == QLatin1String("html"))
        return QStringLiteral("Web page (*.html)");
    return QStringLiteral("*.%1").arg(extension);
}

} // namespace

GuideFileDialogs::GuideFileDialogs(QWidget* parent) : parent_(parent) {}

std::optional<QString> GuideFileDialogs::chooseFolder(const QString& message)
{
    // The dialog has no message line; its title carries the sentence.
    QFileDialog dialog(parent_, message, QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> GuideFileDialogs::chooseFileToSave(const QString& suggestedName, const QString& extension)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filterFor(extension));
    dialog.setDefaultSuffix(extension);
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
