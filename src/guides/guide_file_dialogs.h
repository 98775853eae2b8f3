#pragma once

#include "guides/guide_file_asker.h"

#include <QPointer>

class QWidget;

// Answers the guide commands' questions with modal file dialogs over `parent`.
class GuideFileDialogs : public GuideFileAsker {
public:
    explicit GuideFileDialogs(QWidget* parent = nullptr);

    std::optional<QString> chooseFolder(const QString& message) override;
    std::optional<QString> chooseFileToSave(const QString& suggestedName, const QString& extension) override;

private:
    QPointer<QWidget> parent_;
};
