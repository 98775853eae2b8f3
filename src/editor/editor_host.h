#pragma once

#include "model/capture_project.h"
#include "recognition/text_tool_services.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class TextRecognizer;

// What the screenshot editor needs of the application around it: the error and notice
// lines, the capture library, the clipboard, pinning, the way back to the captures, the
// text reader and the file manager.
class EditorHost {
public:
    virtual ~EditorHost() = default;

    virtual void showError(const QString& text) = 0;
    virtual void showNotice(const QString& text) = 0;

    // The picture the library holds for a capture; nothing when it cannot be read. Throws
    // KelvError, with the reason, when the picture is there but refused (too large to open).
    virtual std::optional<QImage> libraryImage(const CaptureProject& project) const = 0;
    // The same reading made ready on the main thread to run on any other, so that a large
    // picture decodes while the editor is built; it may throw as libraryImage does. Empty
    // when the host has no such reading: the editor then asks libraryImage.
    virtual std::function<std::optional<QImage>()> libraryImageReader(const CaptureProject&) const { return {}; }
    // The "Screenshots" folder of the chosen capture folder; nothing before one is chosen.
    virtual std::optional<QString> screenshotsFolder() const = 0;
    // Writes the bytes to `file` and records the screenshot; returns the stored record.
    // Throws KelvError.
    virtual CaptureProject addScreenshot(const QByteArray& bytes, const QString& file, const CaptureProject& project) = 0;
    // Whether the picture landed on the clipboard; a failure has already been reported.
    virtual bool copyImage(const QImage& image) = 0;
    virtual void pin(const QImage& image) = 0;
    // Closes the editor and shows the captures.
    virtual void leaveEditor() = 0;

    // The on-device text reader of the editor's analyses; it outlives every editor. Nothing
    // when the application has none.
    virtual TextRecognizer* textRecognizer() = 0;
    // What the recognized-text sheet uses; nothing when the application offers no sheet.
    virtual std::optional<TextToolServices> textTools() = 0;
    // Opens the desktop's file manager on the folder of `path`, with the file selected.
    virtual void showInFileManager(const QString& path) = 0;
};
