#pragma once

#include "model/capture_branding.h"
#include "model/markup.h"
#include "model/media_file.h"
#include "model/recorded_click.h"
#include "model/timestamp.h"
#include "model/video_edits.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>

class JsonReader;
class QJsonObject;

// The record of one capture: a screenshot (kind "image") or a recording (kind "video").
// Identified by `id`; editors change copies and hand them back to the library.
struct CaptureProject {
    qint64 version = 1;
    QUuid id;
    QString name;
    Timestamp date;
    QString kind; // "video" for a recording; any other value is a screenshot
    double width = 0;
    double height = 0;
    double duration = 0;          // seconds; 0 for screenshots
    std::optional<QString> image; // a file name, never a path
    std::optional<QString> savedImagePath;
    std::optional<QByteArray> savedImageBookmark;
    std::optional<MediaFile> screen;
    std::optional<MediaFile> camera;
    std::optional<MediaFile> microphone;
    std::optional<MediaFile> systemAudio;
    QList<Markup> annotations;
    std::optional<QList<RecordedClick>> clicks;
    std::optional<QByteArray> guideBookmark;
    std::optional<QRectF> crop; // normalised to the image
    std::optional<CaptureBranding> branding;
    VideoEdits edits;
    bool favorite = false;

    // For decoding; new captures use the other constructor.
    CaptureProject() = default;
    // A new capture with a fresh id, dated now.
    CaptureProject(QString name, QString kind, double width, double height);

    bool isVideo() const;
    QSizeF size() const;
    // A file name for saving or exporting the capture, with the extension (given without
    // its dot) appended unless the name already ends in it.
    QString exportFileName(const QString& extension) const;

    QJsonObject toJson() const;
    static CaptureProject fromJson(const JsonReader& reader);
};
