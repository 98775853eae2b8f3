#pragma once

#include "model/capture_project.h"
#include "recognition/text_tool_services.h"

#include <QByteArray>
#include <QString>

#include <optional>

class CaptionTranscriber;
class MediaProbe;
class MediaReaders;
class VideoExports;
class VideoFrames;

// What the video editor needs of the application around it: the error and notice lines,
// the capture library, the exporting flag, the file manager, the text tools, the step guide
// recorded with the recording, and the stored preview size.
class VideoEditorHost {
public:
    virtual ~VideoEditorHost() = default;

    virtual void showError(const QString& text) = 0;
    virtual void showNotice(const QString& text) = 0;

    // Saves the whole project in the library. Never throws: a failure becomes the
    // library's problem, which the main window shows.
    virtual void saveProject(const CaptureProject& project) = 0;
    // The folder holding the recording's track files; nothing is created.
    virtual QString projectFolder(const CaptureProject& project) const = 0;
    // Closes the editor and shows the captures.
    virtual void leaveEditor() = 0;

    // Tells the application an export runs (quitting and updates wait for it).
    virtual void setExporting(bool exporting) = 0;
    // Opens the desktop's file manager on the folder of `path`, with the file selected.
    virtual void showInFileManager(const QString& path) = 0;
    // What the notes panel uses; nothing when the application offers no text tools.
    virtual std::optional<TextToolServices> textTools() = 0;
    // The decoders the timeline's thumbnails and waveforms read with; nothing when the
    // application has none (the lanes then stay empty). They outlive every editor.
    virtual VideoFrames* videoFrames() = 0;
    virtual MediaReaders* mediaReaders() = 0;

    // Opens the guide file of `bookmark` in the guide recorder; nothing on success, else the
    // recorder's sentence saying why not.
    virtual std::optional<QString> openLinkedGuide(const QByteArray& bookmark) = 0;
    // Asks the main window to show the guide just opened.
    virtual void showStepGuide() = 0;

    // The share of the height the preview takes over the timeline, kept across recordings
    // and launches.
    virtual double previewFraction() const = 0;
    virtual void setPreviewFraction(double fraction) = 0;

    // The application's running exports, which outlive the editor; nothing when the
    // application cannot export.
    virtual VideoExports* videoExports() { return nullptr; }
    // Makes captions from the recorded speech; nothing when the application cannot.
    virtual CaptionTranscriber* captionTranscriber() { return nullptr; }

    // What the preview's composition reads the track files with; nothing when the
    // application has none (the preview is then never built).
    virtual MediaProbe* mediaProbe() { return nullptr; }
};
