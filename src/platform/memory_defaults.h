#pragma once

#include "platform/defaults.h"

#include <QHash>

// Defaults kept in memory only; tests use it in place of the settings file.
class MemoryDefaults final : public Defaults {
public:
    void remove(const QString& key) override { values_.remove(key); }

protected:
    std::optional<QVariant> stored(const QString& key) const override;
    void store(const QString& key, const QVariant& value) override { values_.insert(key, value); }

private:
    QHash<QString, QVariant> values_;
};
