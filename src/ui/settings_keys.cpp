#include "ui/settings_keys.h"

namespace SettingsKeys {

const QList<Entry>& table()
{
    using enum DefaultSource;
    static const QList<Entry> entries = {
        {showCursor, QMetaType::Bool, true, registered},
        {captureTarget, QMetaType::QString, QStringLiteral("region"), registered},
        {captureFormat, QMetaType::QString, QStringLiteral("free"), registered},
        {destination, QMetaType::QString, QStringLiteral("editor"), registered},
        {microphoneEnabled, QMetaType::Bool, true, registered},
        {cameraEnabled, QMetaType::Bool, false, registered},
        {systemAudio, QMetaType::Bool, false, registered},
        {countdown, QMetaType::Int, 3, registered},
        {cameraDevice, QMetaType::QString, QString(), registered},
        {microphoneDevice, QMetaType::QString, QString(), registered},
        {recordingLayout, QMetaType::QString, QStringLiteral("pip"), declared},
        {recordingCorner, QMetaType::Int, 3, declared},
        {recordingCameraSize, QMetaType::Double, 0.0, declared},
        {clickEffectsEnabled, QMetaType::Bool, false, declared},
        {clickEffectsStyle, QMetaType::QString, QStringLiteral("ripple"), declared},
        {clickEffectsColor, QMetaType::QString, QStringLiteral("6545EE"), declared},
        {clickEffectsSize, QMetaType::Double, 1.0, declared},
        {useAppleIntelligence, QMetaType::Bool, false, declared},
        {includeKelvoranInCaptures, QMetaType::Bool, false, declared},
        {permissionChecklistReviewedV2, QMetaType::Bool, false, absent},
        {demoMode, QMetaType::Bool, false, absent},
        {recordingPresets, QMetaType::QByteArray, QVariant(), absent},
        {captureLibraryBookmark, QMetaType::QByteArray, QVariant(), absent},
        {stepGuideFiles, QMetaType::QByteArray, QVariant(), absent},
        {walkthroughPreviewFraction, QMetaType::Double, 0.6, declared},
    };
    return entries;
}

QVariantMap registeredDefaults()
{
    QVariantMap values;
    for (const Entry& entry : table())
        if (entry.source == DefaultSource::registered)
            values.insert(entry.key, entry.defaultValue);
    return values;
}

} // namespace SettingsKeys
