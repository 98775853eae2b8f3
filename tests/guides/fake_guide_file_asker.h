#pragma once

#include "guides/guide_file_asker.h"

#include <QStringList>

// Answers with what the test set, and remembers what was asked.
class FakeGuideFileAsker : public GuideFileAsker {
public:
    std::optional<QString> folder;
    std::optional<QString> file;
    std::optional<QString> location; // the answer of the guide-location panel
    std::optional<QString> readable; // the answer of the open panel
    bool confirms = true;
    QStringList asked;
    QList<GuideLocation> panels;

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
    std::optional<QString> chooseGuideLocation(const GuideLocation& panel) override
    {
        asked << panel.title;
        panels << panel;
        return location;
    }
    std::optional<QString> chooseFileToOpen(const QString& title, Readable kind) override
    {
        asked << title + (kind == Readable::picture ? QStringLiteral("|picture") : QStringLiteral("|any"));
        return readable;
    }
    bool confirm(const QString& title, const QString&, const QString&) override
    {
        asked << title;
        return confirms;
    }
};
