#pragma once

#include "platform/defaults.h"

#include <QSet>

#include <memory>
#include <optional>

class QSettings;

// Defaults in the user's settings file (~/.config/Kelvoran/Kelvoran.ini). QSettings reads
// "/" as a group separator and folds some characters, so every key is percent-encoded.
// A large JSON value (the screenshot records) lives in a file of its own in the folder
// beside it (Kelvoran.values/), so the settings file stays small and is not rewritten
// with every record; it is read when asked for and replaced atomically.
class SettingsDefaults final : public Defaults {
public:
    // JSON values from this size on get a file of their own.
    static constexpr qsizetype ownFileBytes = 4096;

    SettingsDefaults();                                // the user's settings
    explicit SettingsDefaults(const QString& iniPath); // a given file, for tests
    ~SettingsDefaults() override;

    void remove(const QString& key) override;
    bool sync() override;
    // The file a key's value has when it is kept apart.
    QString valueFile(const QString& key) const;

protected:
    std::optional<QVariant> stored(const QString& key) const override;
    void store(const QString& key, const QVariant& value) override;
    void storeJson(const QString& key, const QByteArray& text) override;

private:
    bool hasValueFile(const QString& key) const;
    void removeValueFile(const QString& key);

    std::unique_ptr<QSettings> settings_;
    QString valuesFolder_;
    // Names of the files in the values folder, listed on first need.
    mutable std::optional<QSet<QString>> valueFiles_;
    // A write failed since the last sync.
    bool failed_ = false;
};
