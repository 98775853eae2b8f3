#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

class JsonReader;

// A named set of recording settings applied in one step. The string fields hold raw values
// as text and are not checked against their enumerations.
struct RecordingPreset {
    QUuid id;
    QString name;
    QString format; // a CaptureFormat raw value
    bool camera = false;
    bool microphone = false;
    bool systemAudio = false;
    QString layout; // a CameraLayout raw value
    bool clicks = false;
    qint64 corner = 3;                             // camera corner 0 top-left ... 3 bottom-right
    double cameraSize = 0;                         // fraction of the canvas width; 0 or less: the format's default
    QString clickStyle = QStringLiteral("ripple"); // a ClickStyle raw value
    QString clickColor = QStringLiteral("6545EE");
    double clickSize = 1.0;

    RecordingPreset() = default;
    // A new preset with a fresh id and the default corner, camera size and click look.
    RecordingPreset(QString name, QString format, bool camera, bool microphone, bool systemAudio, QString layout,
                    bool clicks);

    // The three presets every user has, each with a fresh id.
    static QList<RecordingPreset> builtIn();

    QJsonObject toJson() const;
    static RecordingPreset fromJson(const JsonReader& reader);

    bool operator==(const RecordingPreset&) const = default;
};
