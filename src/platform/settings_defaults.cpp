#include "platform/settings_defaults.h"

#include "model/kelv_error.h"
#include "platform/atomic_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

QString encodedKey(const QString& key)
{
    // Only unreserved characters survive, so neither "/" nor "\\" nor "=" reaches QSettings.
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

// Kelvoran.ini -> Kelvoran.values, beside it.
QString valuesFolderOf(const QString& iniPath)
{
    const QFileInfo ini(iniPath);
    return ini.dir().filePath(ini.completeBaseName() + QStringLiteral(".values"));
}

QString fileNameOf(const QString& key)
{
    QString name = encodedKey(key);
    // Keys may end in a folder path, too long for a file name: a digest keeps them apart.
    // "+" never appears in an encoded key, so a shortened name meets no other key's.
    if (name.size() > 200) {
        name = name.left(120) + u'+'
               + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    return name + QStringLiteral(".json");
}

bool sameContent(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

// Replaces `path` only once all of `bytes` are on disk; the old file stays otherwise.
bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    try {
        AtomicFile::write(path, bytes);
        return true;
    } catch (const KelvError&) {
        return false;
    }
}

} // namespace

SettingsDefaults::SettingsDefaults()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvoran"),
                                            QStringLiteral("Kelvoran"))),
      valuesFolder_(valuesFolderOf(settings_->fileName()))
{
}

SettingsDefaults::SettingsDefaults(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)), valuesFolder_(valuesFolderOf(iniPath))
{
}

SettingsDefaults::~SettingsDefaults() = default;

QString SettingsDefaults::valueFile(const QString& key) const
{
    return QDir(valuesFolder_).filePath(fileNameOf(key));
}

bool SettingsDefaults::hasValueFile(const QString& key) const
{
    if (!valueFiles_) {
        const QStringList names = QDir(valuesFolder_).entryList({QStringLiteral("*.json")}, QDir::Files);
        valueFiles_ = QSet<QString>(names.begin(), names.end());
    }
    return valueFiles_->contains(fileNameOf(key));
}

std::optional<QVariant> SettingsDefaults::stored(const QString& key) const
{
    // A value file outranks an entry of the same key in the settings file: that is a copy
    // from before the value moved out, left when the move was cut short.
    if (hasValueFile(key)) {
        QFile file(valueFile(key));
        if (file.open(QIODevice::ReadOnly))
            return QVariant(file.readAll());
    }
    const QString k = encodedKey(key);
    if (!settings_->contains(k))
        return std::nullopt;
    return settings_->value(k);
}

void SettingsDefaults::store(const QString& key, const QVariant& value)
{
    const QString k = encodedKey(key);
    if (settings_->contains(k) && settings_->value(k) == value && !hasValueFile(key))
        return;
    settings_->setValue(k, value);
    if (hasValueFile(key)) {
        // Written before the old value file goes, so a kill in between loses nothing.
        settings_->sync();
        removeValueFile(key);
    }
}

void SettingsDefaults::storeJson(const QString& key, const QByteArray& text)
{
    // Once a value has its own file it keeps it: moving back and forth would give a kill
    // the chance to leave the older copy in force.
    if (text.size() < ownFileBytes && !hasValueFile(key)) {
        store(key, QString::fromUtf8(text));
        return;
    }
    const QString path = valueFile(key);
    if (hasValueFile(key) && sameContent(path, text))
        return;
    if (!QDir().mkpath(valuesFolder_) || !writeAtomically(path, text)) {
        failed_ = true;
        return;
    }
    valueFiles_->insert(fileNameOf(key));
    // An older settings file held the value itself; it is dropped from there once written.
    if (const QString k = encodedKey(key); settings_->contains(k))
        settings_->remove(k);
}

void SettingsDefaults::removeValueFile(const QString& key)
{
    if (!hasValueFile(key))
        return;
    if (QFile::remove(valueFile(key)) || !QFileInfo::exists(valueFile(key)))
        valueFiles_->remove(fileNameOf(key));
    else
        failed_ = true;
}

void SettingsDefaults::remove(const QString& key)
{
    if (const QString k = encodedKey(key); settings_->contains(k))
        settings_->remove(k);
    removeValueFile(key);
}

bool SettingsDefaults::sync()
{
    settings_->sync();
    const bool ok = !failed_ && settings_->status() == QSettings::NoError;
    failed_ = false;
    return ok;
}
