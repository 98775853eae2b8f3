#pragma once

#include "guides/guide_file_asker.h"

#include <QStringList>

// Answers with what the test set, and remembers what was asked.
class FakeGuideFileAsker : public GuideFileAsker {
public:
    std::optional<QString> folder;
    std::optional<QString> file;
    QStringList asked;

    std::optional<QString> chooseFolder(const QString& message) override
    {
        asked << message;
        return folder;
    }
    std::optional<QString> chooseFileToSave(const QString& suggestedName, const QString& extension) override
    {
        asked << suggestedName + QLatin1Char('|') + extension;
        return file;
    }
};
