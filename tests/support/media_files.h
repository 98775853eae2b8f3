#pragma once

// Real track files for the salvage tests, made and read back with the ffmpeg and ffprobe
// programs, so the tests judge our files by another reader than the one that wrote them.

#include "support/mp4_boxes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace MediaFiles {

inline const QStringList fragmented{"-movflags", "frag_keyframe+empty_moov+default_base_moof"};

// Runs a tool with an argument list; the result is its standard error, or a note of failure.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString& program, const QStringList& arguments, int limitMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted() || !process.waitForFinished(limitMs))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

inline void ffmpeg(const QStringList& arguments)
{
    const Run done = run("ffmpeg", QStringList{"-v", "error", "-nostdin", "-y"} + arguments);
    ASSERT_EQ(done.exitCode, 0) << done.err.toStdString();
}

// H.264 test pattern: `frames` frames at `rate` per second, a key frame every `gop` frames;
// fragmented files get one fragment per key frame.
inline void makeVideo(const QString& path, int frames, int rate, int gop, bool fragment = true)
{
    QStringList args{"-f",        "lavfi",
                     "-i",        QString("testsrc=size=160x120:rate=%1").arg(rate),
                     "-frames:v", QString::number(frames),
                     "-c:v",      "libx264",
                     "-preset",   "ultrafast",
                     "-g",        QString::number(gop),
                     "-bf",       "0",
                     "-pix_fmt",  "yuv420p"};
    if (fragment)
        args += fragmented;
    ffmpeg(args + QStringList{"-f", "mov", path});
}

// AAC sine tone of `seconds`, written in fragments of about `fragmentSeconds`.
inline void makeAudio(const QString& path, double seconds, double fragmentSeconds = 0.5)
{
    ffmpeg({"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds), "-c:a",
            "aac", "-b:a", "64k", "-movflags", "empty_moov+default_base_moof", "-frag_duration",
            QString::number(qint64(fragmentSeconds * 1e6)), "-f", "ipod", path});
}

using Box = Mp4Boxes::Box;

inline QList<Box> boxesOfType(const QString& path, const QByteArray& type)
{
    return Mp4Boxes::ofType(path, type);
}

inline void truncate(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.resize(size)) << path.toStdString();
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Frames a decoder really gets out of the first stream of the given kind ("v" or "a").
inline int decodedFrames(const QString& path, const QString& kind = "v")
{
    const Run done = run("ffprobe", {"-v", "error", "-count_frames", "-select_streams", kind + ":0", "-show_entries",
                                     "stream=nb_read_frames", "-of", "csv=p=0", path});
    bool ok = false;
    const int frames = done.out.trimmed().toInt(&ok);
    return done.exitCode == 0 && ok ? frames : -1;
}

// What a full decode of the file complains about; empty for a sound file.
inline QByteArray decodeErrors(const QString& path)
{
    const Run done = run("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-f", "null", "-"});
    return done.exitCode == 0 ? done.err : "exit " + QByteArray::number(done.exitCode) + ": " + done.err;
}

// The container's own idea of the length, in seconds.
inline double probedDuration(const QString& path)
{
    const Run done = run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    return done.out.trimmed().toDouble();
}

// Where ffprobe says the first stream of the given kind starts, in seconds; NaN when it
// cannot tell.
inline double probedStart(const QString& path, const QString& kind = "a")
{
    const Run done = run("ffprobe", {"-v", "error", "-select_streams", kind + ":0", "-show_entries",
                                     "stream=start_time", "-of", "csv=p=0", path});
    bool ok = false;
    const double start = done.out.trimmed().toDouble(&ok);
    return done.exitCode == 0 && ok ? start : std::nan("");
}

} // namespace MediaFiles
