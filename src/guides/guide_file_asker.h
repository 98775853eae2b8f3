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

    // Where to keep a guide file. Any name may be chosen; one typed without an extension
    // gets `defaultSuffix`.
    struct GuideLocation {
        QString title;
        QString suggestedName;
        QString message;
        QString startFolder; // empty: the usual place
        QString defaultSuffix;
    };
    virtual std::optional<QString> chooseGuideLocation(const GuideLocation& panel) = 0;

    // One existing file to read: any file, or only PNG and JPEG pictures.
    enum class Readable { anyFile, picture };
    virtual std::optional<QString> chooseFileToOpen(const QString& title, Readable kind) = 0;

    // A yes-or-no question; true when the user chose `acceptLabel`.
    virtual bool confirm(const QString& title, const QString& message, const QString& acceptLabel) = 0;
};
