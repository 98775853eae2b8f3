#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Every user-defaults key Kelvoran reads or writes, with the default each reader assumes.
// Readers fetch the key themselves; this table keeps their names and defaults in one place.
namespace SettingsKeys {

inline const QString showCursor = QStringLiteral("showCursor");
inline const QString captureTarget = QStringLiteral("captureTarget");
inline const QString captureFormat = QStringLiteral("captureFormat");
inline const QString destination = QStringLiteral("destination");
inline const QString microphoneEnabled = QStringLiteral("microphoneEnabled");
inline const QString cameraEnabled = QStringLiteral("cameraEnabled");
inline const QString systemAudio = QStringLiteral("systemAudio");
inline const QString countdown = QStringLiteral("countdown");
inline const QString cameraDevice = QStringLiteral("cameraDevice");
inline const QString microphoneDevice = QStringLiteral("microphoneDevice");
inline const QString recordingLayout = QStringLiteral("recordingLayout");
inline const QString recordingCorner = QStringLiteral("recordingCorner");
inline const QString recordingCameraSize = QStringLiteral("recordingCameraSize");
inline const QString clickEffectsEnabled = QStringLiteral("clickEffectsEnabled");
inline const QString clickEffectsStyle = QStringLiteral("clickEffectsStyle");
inline const QString clickEffectsColor = QStringLiteral("clickEffectsColor");
inline const QString clickEffectsSize = QStringLiteral("clickEffectsSize");
inline const QString useAppleIntelligence = QStringLiteral("useAppleIntelligence");
inline const QString includeKelvoranInCaptures = QStringLiteral("includeKelvoranInCaptures");
inline const QString permissionChecklistReviewedV2 = QStringLiteral("permissionChecklistReviewedV2");
inline const QString demoMode = QStringLiteral("DemoMode");
inline const QString recordingPresets = QStringLiteral("recordingPresets.v1");
inline const QString captureLibraryBookmark = QStringLiteral("captureLibraryBookmark.v1");
inline const QString stepGuideFiles = QStringLiteral("stepGuideFiles.v1");
inline const QString walkthroughPreviewFraction = QStringLiteral("walkthroughPreviewFraction");
// Whether the update checker looks for new versions on its own (not a user setting of the
// settings table: only the checker writes it).
inline const QString automaticUpdateChecks = QStringLiteral("automaticUpdateChecks");

// Keys formed from a prefix: "shortcut." + action id, "screenshotFiles.v1." + folder path.
inline const QString shortcutPrefix = QStringLiteral("shortcut.");
inline const QString screenshotFilesPrefix = QStringLiteral("screenshotFiles.v1.");

// Where a key's default comes from.
enum class DefaultSource { registered, declared, absent };

struct Entry {
    QString key;
    QMetaType::Type type;
    QVariant defaultValue; // null where absence is the default
    DefaultSource source;
};

// The fixed keys, in table order.
const QList<Entry>& table();
// The ten defaults registered at start-up, before anything reads them.
QVariantMap registeredDefaults();

} // namespace SettingsKeys
