/*
 * Reads loosely typed JSON values as the type a caller expects. toVariant() turns JSON into
 * variants and settles which numbers are integers; the overloads for QJsonValue go through it and
 * so follow the same rules as those for QVariant. The strict readers throw ConversionError on a
 * wrong type, the lenient ones give nullopt, and for both an absent value is no error. Missing
 * keys, null and invalid variants all count as absent.
 */
#include "core/support/json_read.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace velto::read {

namespace {

// The lower bound -2^63 is included because it fits; NaN and infinity fail isfinite().
bool isIntegralDouble(double d)
{
    // 2^63 itself does not fit in qint64.
    return std::isfinite(d) && std::floor(d) == d && d >= -9223372036854775808.0 &&
           d < 9223372036854775808.0;
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

} // namespace

QVariant toVariant(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // toInteger() reads a stored integer exactly, where the double would lose digits:
        // 9007199254740993 would become 9007199254740992. The double only serves as its fallback.
        // 5.0 gives the integer 5, while 5.5 stays a double.
        if (isIntegralDouble(d))
            return QVariant::fromValue<qlonglong>(value.toInteger(static_cast<qint64>(d)));
        return d;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (const QJsonValue &item : array)
            list.append(toVariant(item));
        return list;
    }
    case QJsonValue::Object:
        return toVariantMap(value.toObject());
    // JSON null becomes an invalid QVariant, which isAbsent() recognises.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QVariantMap toVariantMap(const QJsonObject &object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), toVariant(it.value()));
    return map;
}

QJsonValue toJsonValue(const QVariant &value)
{
    // Map and list entries come through here again, so an absent entry is written as null and
    // keeps its place.
    if (isAbsent(value))
        return QJsonValue::Null;
    const int type = value.typeId();
    if (type == QMetaType::QVariantMap) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), toJsonValue(it.value()));
        return object;
    }
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(toJsonValue(item));
        return array;
    }
    return QJsonValue::fromVariant(value);
}

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

bool isPresent(const QVariantMap &map, const QString &key)
{
    // map.value() gives an invalid variant for a missing key, so a missing key and a stored null
    // read the same.
    return !isAbsent(map.value(key));
}

bool isInteger(const QVariant &value)
{
    if (isAbsent(value))
        return false;
    const int type = value.typeId();
    if (isIntegerType(type))
        return true;
    // A JSON number cannot tell 5 from 5.0; treat integral values as integers.
    return isFloatType(type) && isIntegralDouble(value.toDouble());
}

bool isNumber(const QVariant &value)
{
    return !isAbsent(value) && (isIntegerType(value.typeId()) || isFloatType(value.typeId()));
}

bool isText(const QVariant &value)
{
    return !isAbsent(value) && value.typeId() == QMetaType::QString;
}

bool isObject(const QVariant &value)
{
    return !isAbsent(value) &&
           (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QJsonObject);
}

bool isList(const QVariant &value)
{
    if (isAbsent(value))
        return false;
    const int type = value.typeId();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList ||
           type == QMetaType::QJsonArray;
}

std::optional<QString> text(const QVariant &value)
{
    if (isAbsent(value))
        return std::nullopt;
    const int type = value.typeId();
    if (type == QMetaType::QString)
        return value.toString();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Comes before the float case so that 5.0 reads "5"; 2.5 falls through and gives the shortest
    // text that reads back as the same double.
    if (isInteger(value))
        return QString::number(value.toLongLong());
    if (isFloatType(type))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (isObject(value) || isList(value)) {
        const QJsonValue json = toJsonValue(value);
        const QJsonDocument doc = json.isObject() ? QJsonDocument(json.toObject())
                                                  : QJsonDocument(json.toArray());
        return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    return value.toString();
}

QString textOr(const QVariant &value, const QString &fallback)
{
    return text(value).value_or(fallback);
}

std::optional<QString> text(const QJsonValue &value)
{
    return text(toVariant(value));
}

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return text(toVariant(value)).value_or(fallback);
}

std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    // The whole text must be a decimal number after trimming: " 12 " gives 12 and "007" gives 7,
    // while an empty text, "12.5" or a value beyond qint64 gives nullopt.
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

std::optional<qint64> strictInt(const QVariant &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    // Text is refused even when it holds digits: 5 and 5.0 pass, but the text "5" throws.
    if (!isInteger(value))
        throw ConversionError(QStringLiteral("Nilai '%1' harus bilangan bulat, bukan \"%2\"")
                                  .arg(key, textOr(value, QString()))
                                  .toStdString());
    return value.toLongLong();
}

std::optional<qint64> strictInt(const QVariantMap &map, const QString &key)
{
    return strictInt(map.value(key), key);
}

qint64 strictIntOr(const QVariantMap &map, const QString &key, qint64 fallback)
{
    // The fallback stands in for an absent value only; a wrong type still throws.
    return strictInt(map, key).value_or(fallback);
}

std::optional<qint64> intOrNumericText(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    // Text that is no number gives nullopt, while a value of another kind, such as true or 2.5,
    // still throws in strictInt().
    if (isText(v))
        return parseInteger(v.toString());
    return strictInt(v, key);
}

std::optional<qint64> lenientInt(const QVariant &value)
{
    if (isAbsent(value))
        return std::nullopt;
    if (isInteger(value))
        return value.toLongLong();
    // Other values go through their text: "42" gives 42, while 2.5 and true become text that does
    // not parse and give nullopt.
    const auto t = text(value);
    return t ? parseInteger(*t) : std::nullopt;
}

std::optional<qint64> lenientInt(const QJsonValue &value)
{
    return lenientInt(toVariant(value));
}

bool isTrue(const QJsonValue &value)
{
    return isTrue(toVariant(value));
}

bool isTrue(const QVariant &value)
{
    if (isAbsent(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // The number 1 counts as true, also as 1.0; 2 and the texts "1" and "true" do not.
    return isInteger(value) && value.toLongLong() == 1;
}

bool isBoolTrue(const QVariant &value)
{
    // Stricter than isTrue(): the number 1 is not accepted.
    return !isAbsent(value) && value.typeId() == QMetaType::Bool && value.toBool();
}

std::optional<QVariantMap> strictObject(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!isObject(v))
        throw ConversionError(
            QStringLiteral("Nilai '%1' harus berupa objek").arg(key).toStdString());
    // toVariantMap() also applies the integer rule to nested numbers.
    if (v.typeId() == QMetaType::QJsonObject)
        return toVariantMap(v.toJsonObject());
    return v.toMap();
}

std::optional<QVariantMap> objectIf(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    // A value of the wrong type reads like an absent one here, where strictObject() throws.
    if (!isObject(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::QJsonObject)
        return toVariantMap(v.toJsonObject());
    return v.toMap();
}

} // namespace velto::read
