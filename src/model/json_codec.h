#pragma once

// The JSON form of every stored record, implemented once. A record takes part by offering
// `toJson()` and `fromJson(const JsonReader&)`; the codec does the rest (types, null,
// missing and unknown members, UUID case, dates, Base64, geometry arrays, enum raw values,
// refusal of NaN and infinity):
//
//   struct Clip {
//       QUuid id;
//       double start = 0;
//       std::optional<QString> note;
//
//       QJsonObject toJson() const {
//           JsonWriter w;
//           w.put("id", id);
//           w.put("start", start);
//           w.putOptional("note", note);               // left out when absent
//           return w.object();
//       }
//       static Clip fromJson(const JsonReader& r) {
//           Clip c;
//           c.id = r.required<QUuid>("id");            // missing, null or malformed: throws
//           c.start = r.required<double>("start");
//           c.note = r.optional<QString>("note");      // missing or null: absent
//           return c;
//       }
//   };
//
//   QByteArray text = Json::encode(clip, Json::Pretty);   // or Json::Compact; throws KelvError
//   Clip back = Json::decode<Clip>(text);                  // throws KelvError, never crashes
//
// Value types: bool, int, qint64, double, float, QString, QUuid (written upper-case),
// Timestamp (seconds since 2001-01-01 UTC, the number kept exactly), QByteArray (Base64),
// QPointF [x, y], QSizeF [w, h], QRectF [[x, y], [w, h]], QList<T>, QMap<QString, T>,
// records as above, and enumerations offering `static std::optional<E> fromRawValue(const QString&)`
// and `QString rawValue() const`. Members that a record does not read are dropped.

#include "model/kelv_error.h"
#include "model/timestamp.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <concepts>
#include <optional>

class JsonReader;

template <class T>
concept JsonRecord = requires(const T& record, const JsonReader& reader)
{
    {
        record.toJson()
        } -> std::same_as<QJsonObject>;
    {
        T::fromJson(reader)
        } -> std::same_as<T>;
};

template <class T>
concept JsonEnum = requires(const T& value, const QString& raw)
{
    {
        T::fromRawValue(raw)
        } -> std::same_as<std::optional<T>>;
    {
        value.rawValue()
        } -> std::convertible_to<QString>;
};

// How one C++ type maps to a JSON value. `path` names the value in error messages
// ("edits.cues[2].layout"); empty for the whole document.
template <class T>
struct JsonCodec;

namespace JsonDetail {

// Thrown when a value has no JSON form (a NaN or infinite number). Each
// enclosing object or list throws it again with its own part of the path, so the message
// names the whole way down ("edits.zoomMarkers[2].scale").
class Unwritable : public KelvError {
public:
    explicit Unwritable(QString path = {}, QString problem = QStringLiteral("is not a finite number"));
    // The same failure seen from the member or element `outer` that holds it.
    Unwritable within(const QString& outer) const;
    const QString& path() const { return path_; }

private:
    QString path_;
    QString problem_;
};

[[noreturn]] void failDecoding(const QString& path, const QString& problem);
QString memberPath(const QString& path, const QString& key);
QString elementPath(const QString& path, qsizetype index);
QJsonObject requireObject(const QJsonValue& value, const QString& path);
QJsonArray requireArray(const QJsonValue& value, const QString& path);
QString requireString(const QJsonValue& value, const QString& path);
[[noreturn]] void failUnknownRawValue(const QString& path, const QString& raw);

} // namespace JsonDetail

// Reads the members of one JSON object.
class JsonReader {
public:
    JsonReader(QJsonObject object, QString path);

    // A member that must be present, not null and of the right type.
    template <class T>
    T required(const char* key) const
    {
        const QString path = JsonDetail::memberPath(path_, QString::fromLatin1(key));
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined())
            JsonDetail::failDecoding(path, QStringLiteral("is missing"));
        if (value.isNull())
            JsonDetail::failDecoding(path, QStringLiteral("is empty (null)"));
        return JsonCodec<T>::decode(value, path);
    }

    // A member that may be missing or null; either way the result is absent.
    template <class T>
    std::optional<T> optional(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return JsonCodec<T>::decode(value, JsonDetail::memberPath(path_, QString::fromLatin1(key)));
    }

    const QJsonObject& object() const { return object_; }
    const QString& path() const { return path_; }

private:
    QJsonObject object_;
    QString path_;
};

// Builds one JSON object. Throws KelvError when a number is NaN or infinite.
class JsonWriter {
public:
    template <class T>
    void put(const char* key, const T& value)
    {
        try {
            object_.insert(QLatin1String(key), JsonCodec<T>::encode(value));
        } catch (const JsonDetail::Unwritable& error) {
            throw error.within(QString::fromLatin1(key));
        }
    }

    template <class T>
    void putOptional(const char* key, const std::optional<T>& value)
    {
        if (value)
            put(key, *value);
    }

    const QJsonObject& object() const { return object_; }

private:
    QJsonObject object_;
};

#define KELVORAN_JSON_SCALAR(Type)                                                                                     \
    template <>                                                                                                        \
    struct JsonCodec<Type> {                                                                                           \
        static QJsonValue encode(const Type& value);                                                                   \
        static Type decode(const QJsonValue& value, const QString& path);                                              \
    };

KELVORAN_JSON_SCALAR(bool)
KELVORAN_JSON_SCALAR(int)
KELVORAN_JSON_SCALAR(qint64)
KELVORAN_JSON_SCALAR(double)
KELVORAN_JSON_SCALAR(float)
KELVORAN_JSON_SCALAR(QString)
KELVORAN_JSON_SCALAR(QUuid)
KELVORAN_JSON_SCALAR(Timestamp)
KELVORAN_JSON_SCALAR(QByteArray)
KELVORAN_JSON_SCALAR(QPointF)
KELVORAN_JSON_SCALAR(QSizeF)
KELVORAN_JSON_SCALAR(QRectF)

#undef KELVORAN_JSON_SCALAR

template <class T>
struct JsonCodec<QList<T>> {
    static QJsonValue encode(const QList<T>& list)
    {
        QJsonArray array;
        for (qsizetype i = 0; i < list.size(); ++i) {
            try {
                array.append(JsonCodec<T>::encode(list.at(i)));
            } catch (const JsonDetail::Unwritable& error) {
                throw error.within(QStringLiteral("[%1]").arg(i));
            }
        }
        return array;
    }
    static QList<T> decode(const QJsonValue& value, const QString& path)
    {
        const QJsonArray array = JsonDetail::requireArray(value, path);
        QList<T> list;
        list.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            list.append(JsonCodec<T>::decode(array.at(i), JsonDetail::elementPath(path, i)));
        return list;
    }
};

template <class T>
struct JsonCodec<QMap<QString, T>> {
    static QJsonValue encode(const QMap<QString, T>& map)
    {
        QJsonObject object;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            try {
                object.insert(it.key(), JsonCodec<T>::encode(it.value()));
            } catch (const JsonDetail::Unwritable& error) {
                throw error.within(it.key());
            }
        }
        return object;
    }
    static QMap<QString, T> decode(const QJsonValue& value, const QString& path)
    {
        const QJsonObject object = JsonDetail::requireObject(value, path);
        QMap<QString, T> map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), JsonCodec<T>::decode(it.value(), JsonDetail::memberPath(path, it.key())));
        return map;
    }
};

template <JsonRecord T>
struct JsonCodec<T> {
    static QJsonValue encode(const T& record) { return record.toJson(); }
    static T decode(const QJsonValue& value, const QString& path)
    {
        return T::fromJson(JsonReader(JsonDetail::requireObject(value, path), path));
    }
};

template <JsonEnum T>
struct JsonCodec<T> {
    static QJsonValue encode(const T& value) { return QString(value.rawValue()); }
    static T decode(const QJsonValue& value, const QString& path)
    {
        const QString raw = JsonDetail::requireString(value, path);
        if (const std::optional<T> parsed = T::fromRawValue(raw))
            return *parsed;
        JsonDetail::failUnknownRawValue(path, raw);
    }
};

namespace Json {

enum Format {
    Pretty,  // indented, one member per line, members sorted by key
    Compact, // no white space
};

// Writes an object or array document. Throws KelvError if any number in it is NaN or
// infinite, so no half-valid document is ever produced.
QByteArray write(const QJsonValue& document, Format format);

// Parses a document (object or array, any member order and white space). Throws KelvError.
QJsonValue parse(const QByteArray& text);

// Throws KelvError (a JsonDetail::Unwritable) when a value has no JSON form.
template <class T>
QJsonValue toValue(const T& value)
{
    return JsonCodec<T>::encode(value);
}

template <class T>
T fromValue(const QJsonValue& value)
{
    return JsonCodec<T>::decode(value, QString());
}

template <class T>
QByteArray encode(const T& value, Format format)
{
    return write(toValue(value), format);
}

template <class T>
T decode(const QByteArray& text)
{
    return fromValue<T>(parse(text));
}

} // namespace Json
