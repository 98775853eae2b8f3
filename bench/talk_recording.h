#pragma once

// A 30-second 720p recording of ffmpeg's moving test picture, made in `folder` as a recording
// package's screen track; what the export benchmarks export.
#include "model/capture_project.h"

#include <QDir>
#include <QProcess>

#include <cstdio>
#include <optional>

inline std::optional<CaptureProject> talkRecording(const QString& folder)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-t", "30",
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                            QDir(folder).filePath("screen.mov")});
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the recording\n");
        return std::nullopt;
    }
    CaptureProject project("Talk", "video", 1280, 720);
    project.duration = 30;
    project.edits.end = 30;
    project.screen = MediaFile{"screen.mov", 0};
    return project;
}
