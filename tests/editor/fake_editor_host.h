#pragma once

#include "editor/editor_host.h"
#include "model/kelv_error.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

// Records what the editor reports and stores; the picture the "library" gives can change
// between calls, as a file overwritten on disk would.
class FakeEditorHost : public EditorHost {
public:
    void showError(const QString& text) override { errors.append(text); }
    void showNotice(const QString& text) override { notices.append(text); }
    std::optional<QImage> libraryImage(const CaptureProject&) const override
    {
        ++imageReads;
        return library;
    }
    std::optional<QString> screenshotsFolder() const override { return folder; }
    CaptureProject addScreenshot(const QByteArray& bytes, const QString& file, const CaptureProject& project) override
    {
        if (storeFailure)
            throw KelvError(*storeFailure);
        CaptureProject stored = project;
        stored.savedImagePath = file;
        stored.name = QFileInfo(file).completeBaseName();
        stored.annotations.clear();
        stored.crop.reset();
        stored.branding.reset();
        stores.append({bytes, file, project});
        return stored;
    }
    bool copyImage(const QImage& image) override
    {
        copies.append(image);
        return copySucceeds;
    }
    void pin(const QImage& image) override { pins.append(image); }
    void leaveEditor() override { ++left; }
    TextRecognizer* textRecognizer() override { return recognizer; }
    std::optional<TextToolServices> textTools() override { return tools; }
    void showInFileManager(const QString& path) override { shownFiles.append(path); }

    struct Store {
        QByteArray bytes;
        QString file;
        CaptureProject record;
    };

    std::optional<QImage> library;
    std::optional<QString> folder;
    std::optional<QString> storeFailure;
    bool copySucceeds = true;
    mutable int imageReads = 0;
    QStringList errors;
    QStringList notices;
    QList<Store> stores;
    QList<QImage> copies;
    QList<QImage> pins;
    int left = 0;
    TextRecognizer* recognizer = nullptr;
    std::optional<TextToolServices> tools;
    QStringList shownFiles;
};
