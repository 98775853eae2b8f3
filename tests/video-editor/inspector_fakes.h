#pragma once

// A video editor host that also offers the text tools and a transcriber, as the application
// does, for the inspector's notes and captions.
#include "platform/memory_defaults.h"
#include "recognition/intelligence_consent.h"
#include "support/fake_language_model.h"
#include "support/fake_translator.h"
#include "support/held_transcriber.h"
#include "video-editor/video_editor_host.h"

#include <QList>
#include <QStringList>

class InspectorEditorHost final : public VideoEditorHost {
public:
    void showError(const QString& text) override { errors.append(text); }
    void showNotice(const QString&) override {}
    void saveProject(const CaptureProject& project) override { saved.append(project); }
    QString projectFolder(const CaptureProject&) const override { return folder; }
    void leaveEditor() override {}
    void setExporting(bool) override {}
    void showInFileManager(const QString& path) override { shownFiles.append(path); }
    std::optional<TextToolServices> textTools() override
    {
        if (!offersTextTools)
            return std::nullopt;
        return TextToolServices{consent, model, translator};
    }
    VideoFrames* videoFrames() override { return nullptr; }
    MediaReaders* mediaReaders() override { return nullptr; }
    std::optional<QString> openLinkedGuide(const QByteArray&) override { return std::nullopt; }
    void showStepGuide() override {}
    double previewFraction() const override { return 0.6; }
    void setPreviewFraction(double) override {}
    CaptionTranscriber* captionTranscriber() override { return &transcriber; }

    QStringList errors;
    QList<CaptureProject> saved;
    QStringList shownFiles;
    QString folder = QStringLiteral("/captures/Talk.kelvoranrecording");
    bool offersTextTools = true;
    MemoryDefaults defaults;
    IntelligenceConsent consent{defaults};
    FakeLanguageModel model;
    FakeTranslator translator;
    HeldTranscriber transcriber;
};
