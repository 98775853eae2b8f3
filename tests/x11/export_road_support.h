#pragma once

// The real export engine and ffprobe's reading of what it wrote, kept apart from the
// recording headers (the capture and media-probe headers cannot meet in one file).

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class VideoEditorState;
class VideoEditorView;
class VideoExports;
struct CaptureProject;

// The video editor of `project`, whose tracks lie in `folder`, in a window on the tests'
// display, with the application's exports over the real engine and what they report.
class EditorOnScreen {
public:
    EditorOnScreen(const CaptureProject& project, const QString& folder);
    ~EditorOnScreen();

    QWidget& window() const;
    VideoEditorView& view() const;
    VideoEditorState& state() const;
    VideoExports& exports() const;
    const QStringList& errors() const;
    const QStringList& notices() const;
    // The notice line as it shows now: empty once withdrawn.
    const QString& notice() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

struct ProbedExport {
    double duration = 0;
    QString videoCodec;
    int videoFrames = 0;
    QString audioCodec; // empty without sound
    int width = 0;
    int height = 0;
    QList<double> frameDurations;
};

// Read back with ffprobe, frame by frame.
ProbedExport probeExport(const QString& path);
