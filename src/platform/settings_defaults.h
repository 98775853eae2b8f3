#pragma once

#include "platform/defaults.h"

#include <memory>

class QSettings;

// Defaults in the user's settings file (~/.config/Kelvoran/Kelvoran.ini). QSettings reads
// "/" as a group separator and folds some characters, so every key is percent-encoded.
class SettingsDefaults final : public Defaults {
public:
    SettingsDefaults();                               // the user's settings
    explicit SettingsDefaults(const QString& iniPath); // a given file, for tests
    ~SettingsDefaults() override;

    void remove(const QString& key) override;
    bool sync() override;

protected:
    std::optional<QVariant> stored(const QString& key) const override;
    void store(const QString& key, const QVariant& value) override;

private:
    std::unique_ptr<QSettings> settings_;
};
