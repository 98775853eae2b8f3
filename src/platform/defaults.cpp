#include "platform/defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void Defaults::registerDefaults(const QVariantMap& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        registered_.insert(it.key(), it.value());
}

QVariant Defaults::lookup(const QString& key) const
{
    if (auto value = stored(key))
        return *value;
    return registered_.value(key);
}

bool Defaults::boolean(const QString& key) const
{
    const QVariant v = lookup(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1");
    return v.toBool();
}

qint64 Defaults::integer(const QString& key) const
{
    return lookup(key).toLongLong();
}

double Defaults::real(const QString& key) const
{
    return lookup(key).toDouble();
}

QString Defaults::string(const QString& key) const
{
    return lookup(key).toString();
}

QJsonValue Defaults::json(const QString& key) const
{
    const QVariant v = lookup(key);
    if (!v.isValid())
        return QJsonValue(QJsonValue::Null);
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return QJsonValue::fromVariant(v);
    // Wrapped in an array so a bare scalar document parses too.
    const QByteArray text = "[" + (v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()) + "]";
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Null);
    return doc.array().first();
}

void Defaults::setJson(const QString& key, const QJsonValue& value)
{
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    text.chop(1);
    text.remove(0, 1);
    storeJson(key, text);
}
