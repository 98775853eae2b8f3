#pragma once

#include <QString>

#include <optional>

// The two questions the library asks the user about its capture folder. The application
// answers them with dialogs (CaptureFolderDialogs); tests answer them directly.
class CaptureFolderAsker {
public:
    virtual ~CaptureFolderAsker() = default;

    // "Choose your capture folder": true for "Choose folder…", false for "Not now".
    virtual bool askToChooseNow() = 0;

    // The folder picked in the chooser that opens in `startFolder`; absent when cancelled.
    virtual std::optional<QString> chooseFolder(const QString& startFolder) = 0;
};
