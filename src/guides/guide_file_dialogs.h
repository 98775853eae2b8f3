#pragma once

#include "guides/guide_file_asker.h"

#include <QPointer>
#include <QString>

class QWidget;

// Answers the guide commands' questions with modal file dialogs over `parent`.
class GuideFileDialogs : public GuideFileAsker {
public:
    // The dialogs open in `startFolder`, the home folder when it is empty.
    explicit GuideFileDialogs(QWidget* parent = nullptr, QString startFolder = QString());

    std::optional<QString> chooseFolder(const QString& message) override;
    std::optional<QString> chooseFileToSave(const QString& suggestedName, const QString& extension) override;
    std::optional<QString> chooseGuideLocation(const GuideLocation& panel) override;
    std::optional<QString> chooseFileToOpen(const QString& title, Readable kind) override;
    bool confirm(const QString& title, const QString& message, const QString& acceptLabel) override;

private:
    QPointer<QWidget> parent_;
    QString startFolder_;
};
