#include "platform/settings_defaults.h"

#include <QSettings>
#include <QUrl>

namespace {

QString encodedKey(const QString& key)
{
    // Only unreserved characters survive, so neither "/" nor "\\" nor "=" reaches QSettings.
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

} // namespace

SettingsDefaults::SettingsDefaults()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Kelvoran"), QStringLiteral("Kelvoran")))
{
}

SettingsDefaults::SettingsDefaults(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsDefaults::~SettingsDefaults() = default;

std::optional<QVariant> SettingsDefaults::stored(const QString& key) const
{
    const QString k = encodedKey(key);
    if (!settings_->contains(k))
        return std::nullopt;
    return settings_->value(k);
}

void SettingsDefaults::store(const QString& key, const QVariant& value)
{
    settings_->setValue(encodedKey(key), value);
}

void SettingsDefaults::remove(const QString& key)
{
    settings_->remove(encodedKey(key));
}

bool SettingsDefaults::sync()
{
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}
