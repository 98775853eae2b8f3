// A recording process for the crash tests: writes screen.mov and system.m4a into the folder
// it is given, at about real-time pace, and prints how many frames it has handed on, until
// it is killed (or, after a minute, finishes normally).
#include "capture/track_writer.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "synthetic_media.h"

#include <QDir>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    FfmpegTrackFiles files;
    TrackWriter screen(folder.filePath("screen.mov"), true, files);
    TrackWriter system(folder.filePath("system.m4a"), false, files);
    const AudioFormat stereo{48000, 2, AudioFormat::SampleType::float32};
    const int frames = 1800;
    for (int i = 0; i < frames; ++i) {
        const double t = i / 30.0;
        screen.append(MediaSample::video(SyntheticMedia::screenFrame(640, 360, i), t));
        system.append(SyntheticMedia::tone(stereo, 1600, qint64(i) * 1600, t));
        std::printf("frames %d\n", i + 1);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    screen.finishAndWait(frames / 30.0);
    system.finishAndWait(frames / 30.0);
    return 0;
}
