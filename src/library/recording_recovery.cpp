#include "library/recording_recovery.h"

#include "library/capture_names.h"
#include "library/library.h"
#include "model/kelv_error.h"
#include "platform/awaitables.h"
#include "platform/track_salvager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

struct TrackRow {
    QLatin1StringView key;
    std::optional<MediaFile> CaptureProject::*field;
    QLatin1StringView defaultName;
};

// In this order; "screen" and "camera" are video, the others audio.
const std::array<TrackRow, 4> tracks{{
    {QLatin1StringView("screen"), &CaptureProject::screen, QLatin1StringView("screen.mov")},
    {QLatin1StringView("camera"), &CaptureProject::camera, QLatin1StringView("camera.mov")},
    {QLatin1StringView("microphone"), &CaptureProject::microphone, QLatin1StringView("microphone.m4a")},
    {QLatin1StringView("system"), &CaptureProject::systemAudio, QLatin1StringView("system.m4a")},
}};

bool isVideo(const TrackRow& row)
{
    return row.key == QLatin1String("screen") || row.key == QLatin1String("camera");
}

// A fresh name for every attempt, so no attempt overwrites another's files.
QString recoveredName(const TrackRow& row)
{
    return QStringLiteral("recovered-%1-%2.%3")
        .arg(row.key, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
             isVideo(row) ? QStringLiteral("mov") : QStringLiteral("m4a"));
}

double startOffset(const std::optional<MediaFile>& reference)
{
    const double offset = reference ? reference->offset : 0;
    return std::isnan(offset) || offset < 0 ? 0 : offset;
}

std::optional<MediaFile> take(const QHash<QString, MediaFile>& files, QLatin1StringView key)
{
    if (const auto it = files.constFind(key); it != files.constEnd())
        return *it;
    return std::nullopt;
}

} // namespace

namespace RecordingRecovery {

Task<CaptureProject> recover(CaptureProject interrupted, Library& library, TrackSalvager& salvager)
{
    CaptureProject recovered = interrupted;
    const QDir package(library.folder(interrupted));
    QHash<QString, MediaFile> files;
    QHash<QString, double> ends;
    std::optional<qint64> screenRoomNeeded; // bytes, when the screen's copy failed for want of room

    // Any track that cannot be copied is left out without a word: the screen decides below.
    for (const TrackRow& row : tracks) {
        const std::optional<MediaFile>& reference = interrupted.*row.field;
        const QString sourceName = reference ? reference->name : QString(row.defaultName);
        if (!CaptureNames::isPlainFileName(sourceName))
            continue;
        const QString source = package.filePath(sourceName);
        if (!QFileInfo(source).isFile())
            continue;
        const QString name = recoveredName(row);
        const QString target = package.filePath(name);
        const auto container = isVideo(row) ? TrackSalvager::Container::movie : TrackSalvager::Container::audio;
        double seconds = 0;
        try {
            // By reference: the names live in this frame until the worker is done, and
            // GCC 12 mishandles awaitables holding values with destructors.
            const auto copy = [&salvager, &source, &target, container] {
                return salvager.copyPlayable(source, target, container);
            };
            seconds = co_await onWorker(copy, &longWorkPool());
        } catch (const KelvError&) {
            // A copy needs about as much room as its original; a full disk is worth saying.
            const qint64 size = QFileInfo(source).size();
            const QStorageInfo disk(package.path());
            if (row.key == QLatin1String("screen") && disk.isValid() && disk.bytesAvailable() < size)
                screenRoomNeeded = size;
            continue;
        }
        if (!std::isfinite(seconds) || seconds <= shortestTrack) {
            // Too short to be worth a track; the copy is ours alone, so it goes again.
            QFile::remove(target);
            continue;
        }
        // Every track keeps the start its checkpoint gives, so sound stays with its picture.
        // Only the screen's is held to its own length: it sets the recording's, and a
        // checkpoint saying otherwise would give a recording lasting for ages.
        double offset = startOffset(reference);
        if (row.key == QLatin1String("screen"))
            offset = std::min(offset, seconds);
        else if (!std::isfinite(offset))
            offset = 0;
        files.insert(row.key, MediaFile{name, offset});
        ends.insert(row.key, offset + seconds);
    }

    if (!files.contains(QStringLiteral("screen")) || !ends.contains(QStringLiteral("screen"))) {
        if (screenRoomNeeded)
            throw KelvError(noSpaceMessage.arg(std::max<qint64>(1, (*screenRoomNeeded + 999'999) / 1'000'000)));
        throw KelvError(noScreenMessage);
    }

    const MediaFile screen = files.value(QStringLiteral("screen"));
    const double end = ends.value(QStringLiteral("screen"));
    recovered.screen = screen;
    recovered.camera = take(files, QLatin1StringView("camera"));
    recovered.microphone = take(files, QLatin1StringView("microphone"));
    recovered.systemAudio = take(files, QLatin1StringView("system"));
    recovered.duration = end;
    recovered.edits.start = screen.offset;
    recovered.edits.end = end;
    recovered.edits.cues.removeIf([end](const LayoutCue& cue) { return cue.time >= end; });
    if (!recovered.camera)
        recovered.edits.cues = {LayoutCue(0, CameraLayout::screen)};
    recovered.name += QStringLiteral(" (recovered)");

    library.save(recovered);
    library.forgetInterrupted(recovered.id);
    co_return recovered;
}

} // namespace RecordingRecovery
