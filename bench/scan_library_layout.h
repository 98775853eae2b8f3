#pragma once

// The capture folder of the scan benchmark: 10,000 captures in the layouts a library holds.
#include "model/capture_project.h"
#include "model/json_codec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace ScanLibraryLayout {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QString idString(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// 5,000 recordings, 1,000 screenshot folders and 4,000 screenshot files.
inline void fill(const QString& root)
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int i = 0; i < 5000; ++i) {
        CaptureProject recording(QStringLiteral("Recording %1").arg(i), QStringLiteral("video"), 1920, 1080);
        recording.date = Timestamp::fromDateTime(start.addSecs(i * 60));
        recording.duration = 30 + i % 90;
        recording.screen = MediaFile{QStringLiteral("screen.mov"), 0};
        recording.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0.1};
        writeFile(QStringLiteral("%1/Recordings/Recording %2.kelvoranrecording/project.json").arg(root).arg(i),
                  Json::encode(recording, Json::Pretty));
    }
    for (int i = 0; i < 1000; ++i) {
        CaptureProject shot(QStringLiteral("Shot %1").arg(i), QStringLiteral("image"), 1280, 800);
        shot.date = Timestamp::fromDateTime(start.addSecs(i * 70));
        writeFile(QStringLiteral("%1/Screenshots/%2/project.json").arg(root, idString(shot.id)),
                  Json::encode(shot, Json::Pretty));
    }
    QImage image(16, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QDir().mkpath(root + QStringLiteral("/Screenshots"));
    for (int i = 0; i < 4000; ++i)
        image.save(QStringLiteral("%1/Screenshots/Screenshot %2.png").arg(root).arg(i), "png");
}

} // namespace ScanLibraryLayout
