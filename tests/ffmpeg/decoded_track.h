#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

// A track file read back with libavformat and decoded, for checking what was written.
struct DecodedTrack {
    struct Packet {
        double pts = 0;
        bool key = false;
    };
    struct Picture {
        double pts = 0;
        char type = '?'; // I, P or B
        QImage image;    // RGB32
    };

    QString format; // the demuxer's names, such as "mov,mp4,m4a,3gp,3g2,mj2"
    QString codec;  // "h264", "aac"
    int profile = 0;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    bool hasBFrames = false;
    int colorPrimaries = 0;
    int colorTransfer = 0;
    int colorSpace = 0;
    std::vector<Packet> packets;
    std::vector<Picture> pictures; // video
    std::vector<float> samples;    // audio, interleaved
    double firstSampleTime = 0;    // audio: where the first decoded sample is presented
    double start = 0;              // the stream's start and duration as the file states them
    double duration = 0;
    bool readToEnd = false; // no read or decode error before the end

    double end() const { return start + duration; }
    // Where the tone in `samples` first rises above 0.1, seconds; -1 when it never does.
    double onset() const;
    // The longest run of packets from one key frame to the next.
    int longestKeyFrameGap() const;
};

// Reads one stream of the file, the first by default; keepPictures keeps every decoded
// picture, or only `part` of each when that is given.
DecodedTrack decodeTrack(const QString& path, bool keepPictures = false, int streamIndex = 0, QRect part = {});
