#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// User defaults: the only configuration Kelvoran has. Keys may hold "/" and "." (a key can
// end in a folder path) and read back exactly. Registered defaults answer for absent keys.
class Defaults {
public:
    virtual ~Defaults() = default;

    void registerDefaults(const QVariantMap& values);

    bool contains(const QString& key) const { return stored(key).has_value(); }
    bool boolean(const QString& key) const;
    qint64 integer(const QString& key) const;
    double real(const QString& key) const;
    QString string(const QString& key) const;
    // Null when absent or not valid JSON.
    QJsonValue json(const QString& key) const;

    void setBool(const QString& key, bool value) { store(key, value); }
    void setInteger(const QString& key, qint64 value) { store(key, value); }
    void setReal(const QString& key, double value) { store(key, value); }
    void setString(const QString& key, const QString& value) { store(key, value); }
    // Stored as compact JSON text, so any back end can keep it.
    void setJson(const QString& key, const QJsonValue& value);
    // The same for a value already encoded as compact JSON in UTF-8.
    void setJsonText(const QString& key, const QByteArray& compactJson) { storeJson(key, compactJson); }
    virtual void remove(const QString& key) = 0;
    // Puts what was stored on disk now, so a process killed right after keeps it; false
    // when it could not be written. Back ends without a file have nothing to do.
    virtual bool sync() { return true; }

protected:
    virtual std::optional<QVariant> stored(const QString& key) const = 0;
    virtual void store(const QString& key, const QVariant& value) = 0;
    // `text` is compact JSON in UTF-8; back ends may keep large values apart.
    virtual void storeJson(const QString& key, const QByteArray& text) { store(key, QString::fromUtf8(text)); }

private:
    QVariant lookup(const QString& key) const;

    QVariantMap registered_;
};
