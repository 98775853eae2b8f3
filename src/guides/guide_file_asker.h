#pragma once

#include <QString>

#include <optional>

// The questions guide commands ask the user about files. The application answers them with
// file dialogs (GuideFileDialogs); tests answer them directly.
class GuideFileAsker {
public:
    virtual ~GuideFileAsker() = default;

    // A folder to create something in, with `message` telling what; absent when cancelled.
    virtual std::optional<QString> chooseFolder(const QString& message) = 0;

    // A file to write, offered as `suggestedName` and limited to the file type named by
    // `extension` ("pdf", "html"); absent when cancelled.
    virtual std::optional<QString> chooseFileToSave(const QString& suggestedName, const QString& extension) = 0;
};
