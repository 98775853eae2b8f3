#include "model/json_codec.h"

#include "model/kelv_error.h"

#include <QJsonDocument>
#include <QVariant>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

QString subject(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("the document") : QStringLiteral("the value at \"%1\"").arg(path);
}

double decodeNumber(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        JsonDetail::failDecoding(path, QStringLiteral("is not a number"));
    const double number = value.toDouble();
    if (!std::isfinite(number))
        JsonDetail::failDecoding(path, QStringLiteral("is not a finite number"));
    return number;
}

QJsonValue encodeNumber(double number)
{
    if (!std::isfinite(number))
        throw JsonDetail::Unwritable();
    return number;
}

bool isUuidText(const QString& text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (c.unicode() > 0x7f || !std::isxdigit(c.unicode())) {
            return false;
        }
    }
    return true;
}

QJsonArray requirePair(const QJsonValue& value, const QString& path)
{
    const QJsonArray array = JsonDetail::requireArray(value, path);
    if (array.size() != 2)
        JsonDetail::failDecoding(path, QStringLiteral("does not hold exactly two values"));
    return array;
}

void refuseNonFinite(const QJsonValue& value, const QString& path)
{
    if (value.isDouble() && !std::isfinite(value.toDouble()))
        throw JsonDetail::Unwritable(path);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            refuseNonFinite(it.value(), JsonDetail::memberPath(path, it.key()));
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            refuseNonFinite(array.at(i), JsonDetail::elementPath(path, i));
    }
}

} // namespace

namespace JsonDetail {

void failDecoding(const QString& path, const QString& problem)
{
    throw KelvError(QStringLiteral("The document cannot be read because %1 %2.").arg(subject(path), problem));
}

Unwritable::Unwritable(QString path, QString problem)
    : KelvError(QStringLiteral("The document cannot be saved because %1 %2.").arg(subject(path), problem)),
      path_(std::move(path)), problem_(std::move(problem))
{
}

Unwritable Unwritable::within(const QString& outer) const
{
    if (path_.isEmpty())
        return Unwritable(outer, problem_);
    if (path_.startsWith(QLatin1Char('[')))
        return Unwritable(outer + path_, problem_);
    return Unwritable(outer + QLatin1Char('.') + path_, problem_);
}

void failUnknownRawValue(const QString& path, const QString& raw)
{
    failDecoding(path, QStringLiteral("holds \"%1\", which is not one of its known values").arg(raw.left(80)));
}

QString memberPath(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString elementPath(const QString& path, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

QJsonObject requireObject(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        failDecoding(path, QStringLiteral("is not an object"));
    return value.toObject();
}

QJsonArray requireArray(const QJsonValue& value, const QString& path)
{
    if (!value.isArray())
        failDecoding(path, QStringLiteral("is not a list"));
    return value.toArray();
}

QString requireString(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        failDecoding(path, QStringLiteral("is not text"));
    return value.toString();
}

} // namespace JsonDetail

JsonReader::JsonReader(QJsonObject object, QString path) : object_(std::move(object)), path_(std::move(path)) {}

// Scalars -----------------------------------------------------------------------------------

QJsonValue JsonCodec<bool>::encode(const bool& value)
{
    return value;
}

bool JsonCodec<bool>::decode(const QJsonValue& value, const QString& path)
{
    if (!value.isBool())
        JsonDetail::failDecoding(path, QStringLiteral("is not true or false"));
    return value.toBool();
}

QJsonValue JsonCodec<qint64>::encode(const qint64& value)
{
    return value;
}

qint64 JsonCodec<qint64>::decode(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        JsonDetail::failDecoding(path, QStringLiteral("is not a number"));
    // The parser keeps numbers that fit as exact integers; anything else arrives as a double.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(number) || number != std::trunc(number))
        JsonDetail::failDecoding(path, QStringLiteral("is not a whole number"));
    if (number < -limit || number >= limit)
        JsonDetail::failDecoding(path, QStringLiteral("is too large a number"));
    return static_cast<qint64>(number);
}

QJsonValue JsonCodec<int>::encode(const int& value)
{
    return value;
}

int JsonCodec<int>::decode(const QJsonValue& value, const QString& path)
{
    const qint64 number = JsonCodec<qint64>::decode(value, path);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        JsonDetail::failDecoding(path, QStringLiteral("is too large a number"));
    return static_cast<int>(number);
}

QJsonValue JsonCodec<double>::encode(const double& value)
{
    return encodeNumber(value);
}

double JsonCodec<double>::decode(const QJsonValue& value, const QString& path)
{
    return decodeNumber(value, path);
}

QJsonValue JsonCodec<float>::encode(const float& value)
{
    if (!std::isfinite(value))
        throw JsonDetail::Unwritable();
    // Write the shortest text that reads back as the same float (0.1f as 0.1, not
    // 0.10000000149011612).
    char text[64];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    double shortest = value;
    std::from_chars(std::begin(text), written.ptr, shortest);
    return shortest;
}

float JsonCodec<float>::decode(const QJsonValue& value, const QString& path)
{
    const double number = decodeNumber(value, path);
    if (std::fabs(number) > std::numeric_limits<float>::max())
        JsonDetail::failDecoding(path, QStringLiteral("is too large a number"));
    return static_cast<float>(number);
}

QJsonValue JsonCodec<QString>::encode(const QString& value)
{
    return value;
}

QString JsonCodec<QString>::decode(const QJsonValue& value, const QString& path)
{
    return JsonDetail::requireString(value, path);
}

QJsonValue JsonCodec<QUuid>::encode(const QUuid& value)
{
    return value.toString(QUuid::WithoutBraces).toUpper();
}

QUuid JsonCodec<QUuid>::decode(const QJsonValue& value, const QString& path)
{
    const QString text = JsonDetail::requireString(value, path);
    if (!isUuidText(text))
        JsonDetail::failDecoding(path, QStringLiteral("is not a valid identifier"));
    return QUuid::fromString(text);
}

QJsonValue JsonCodec<Timestamp>::encode(const Timestamp& value)
{
    return encodeNumber(value.secondsSinceReference());
}

Timestamp JsonCodec<Timestamp>::decode(const QJsonValue& value, const QString& path)
{
    return Timestamp(decodeNumber(value, path));
}

QJsonValue JsonCodec<QByteArray>::encode(const QByteArray& value)
{
    return QString::fromLatin1(value.toBase64());
}

QByteArray JsonCodec<QByteArray>::decode(const QJsonValue& value, const QString& path)
{
    const QString text = JsonDetail::requireString(value, path);
    // Standard alphabet with padding only; toLatin1 turns any other character into '?',
    // which the strict decoder refuses.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (text.size() % 4 != 0 || decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        JsonDetail::failDecoding(path, QStringLiteral("is not valid Base64 data"));
    return decoded.decoded;
}

QJsonValue JsonCodec<QPointF>::encode(const QPointF& value)
{
    return QJsonArray{encodeNumber(value.x()), encodeNumber(value.y())};
}

QPointF JsonCodec<QPointF>::decode(const QJsonValue& value, const QString& path)
{
    const QJsonArray pair = requirePair(value, path);
    return {decodeNumber(pair.at(0), JsonDetail::elementPath(path, 0)),
            decodeNumber(pair.at(1), JsonDetail::elementPath(path, 1))};
}

QJsonValue JsonCodec<QSizeF>::encode(const QSizeF& value)
{
    return QJsonArray{encodeNumber(value.width()), encodeNumber(value.height())};
}

QSizeF JsonCodec<QSizeF>::decode(const QJsonValue& value, const QString& path)
{
    const QJsonArray pair = requirePair(value, path);
    return {decodeNumber(pair.at(0), JsonDetail::elementPath(path, 0)),
            decodeNumber(pair.at(1), JsonDetail::elementPath(path, 1))};
}

QJsonValue JsonCodec<QRectF>::encode(const QRectF& value)
{
    return QJsonArray{JsonCodec<QPointF>::encode(value.topLeft()), JsonCodec<QSizeF>::encode(value.size())};
}

QRectF JsonCodec<QRectF>::decode(const QJsonValue& value, const QString& path)
{
    const QJsonArray pair = requirePair(value, path);
    return {JsonCodec<QPointF>::decode(pair.at(0), JsonDetail::elementPath(path, 0)),
            JsonCodec<QSizeF>::decode(pair.at(1), JsonDetail::elementPath(path, 1))};
}

// Documents ---------------------------------------------------------------------------------

namespace Json {

QByteArray write(const QJsonValue& document, Format format)
{
    refuseNonFinite(document, QString());
    const auto layout = format == Pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    if (document.isObject())
        return QJsonDocument(document.toObject()).toJson(layout);
    if (document.isArray())
        return QJsonDocument(document.toArray()).toJson(layout);
    throw KelvError(QStringLiteral("The document cannot be saved because it holds neither an object nor a list."));
}

QJsonValue parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw KelvError(QStringLiteral("The document cannot be read because it is not valid JSON (%1 at character %2).")
                            .arg(error.errorString())
                            .arg(error.offset));
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    throw KelvError(QStringLiteral("The document cannot be read because it holds neither an object nor a list."));
}

} // namespace Json
