#include "guides/guide_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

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
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(new QLabel(message), grid->rowCount(), 0, 1, -1);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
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
