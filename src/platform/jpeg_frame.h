#pragma once

#include <QByteArray>

#include <optional>

// What a JPEG's frame header and first scan header say about the memory its decoder holds.
// A picture stored in several scans (progressive, or one component a scan) is decoded from
// a buffer of every coefficient, whatever size it is read at; one stored in a single scan
// is decoded a row of blocks at a time.
struct JpegFrame {
    int width = 0;
    int height = 0;
    bool multiScan = false;
    // The coefficient buffer a multi-scan picture takes, two bytes each; 0 otherwise.
    quint64 coefficientBytes = 0;

    // Read as the decoder reads the markers, skipping what it skips; nullopt when the bytes
    // end or break before the first scan.
    static std::optional<JpegFrame> read(const QByteArray& bytes);
};
