#pragma once

// The one set of readers every record conversion uses, for server JSON and
// for database rows alike. Server objects are first turned into a
// QVariantMap by toVariantMap(), so both sources follow the same rules:
// a key is absent when it is missing or null (an invalid QVariant).

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace velto {

// A value of the wrong kind in a record. Callers (pulls) catch it and skip
// the item.
class ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace read {

// JSON → variants: null becomes an invalid QVariant, a number with an
// integral value a qlonglong, other numbers a double, objects QVariantMap,
// arrays QVariantList.
QVariant toVariant(const QJsonValue &value);
QVariantMap toVariantMap(const QJsonObject &object);

// Variants → JSON, the inverse (an invalid QVariant becomes null).
QJsonValue toJsonValue(const QVariant &value);

bool isAbsent(const QVariant &value);
bool isPresent(const QVariantMap &map, const QString &key);

// The value of the first present key among the alternatives, else invalid.
// `Map` is anything with `QVariant value(const QString &) const`.
template<typename Map>
QVariant first(const Map &map, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        QVariant v = map.value(key);
        if (!isAbsent(v))
            return v;
    }
    return {};
}

bool isInteger(const QVariant &value);
bool isNumber(const QVariant &value);
bool isText(const QVariant &value);
bool isObject(const QVariant &value);
bool isList(const QVariant &value);

// The ordinary text form: texts unchanged, integers in decimal, booleans
// "true"/"false", maps and lists as compact JSON. Absent gives nullopt.
std::optional<QString> text(const QVariant &value);
QString textOr(const QVariant &value, const QString &fallback);
// The same for a JSON value straight from an answer (null and undefined give nullopt).
std::optional<QString> text(const QJsonValue &value);
QString textOr(const QJsonValue &value, const QString &fallback);

// A decimal integer text (surrounding blanks allowed), else nullopt.
std::optional<qint64> parseInteger(const QString &text);

// Strict: an integer or absent; anything else throws ConversionError naming `key`.
std::optional<qint64> strictInt(const QVariant &value, const QString &key);
std::optional<qint64> strictInt(const QVariantMap &map, const QString &key);
qint64 strictIntOr(const QVariantMap &map, const QString &key, qint64 fallback);

// Integer or numeric text: an integer as is, a text parsed (nullopt when it
// is not a number); any other kind throws.
std::optional<qint64> intOrNumericText(const QVariantMap &map, const QString &key);

// Lenient: an integer, or any value whose text form parses as an integer;
// otherwise nullopt. Never throws.
std::optional<qint64> lenientInt(const QVariant &value);
std::optional<qint64> lenientInt(const QJsonValue &value);

// True when the value is the integer 1 or the boolean true.
bool isTrue(const QVariant &value);
bool isTrue(const QJsonValue &value);
// True only for the boolean true.
bool isBoolTrue(const QVariant &value);

// A nested object read out of `map[key]`: nullopt when absent, throws when
// present but not an object.
std::optional<QVariantMap> strictObject(const QVariantMap &map, const QString &key);
// The nested object when `map[key]` is one, else nullopt (never throws).
std::optional<QVariantMap> objectIf(const QVariantMap &map, const QString &key);

// Row writing: nullopt becomes NULL (an invalid QVariant).
template <typename T>
QVariant orNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

inline QVariant flag(bool value) { return value ? 1 : 0; }

// The text at `key` of `map` (a QVariantMap or a scan's NamedRow), as text()
// reads it.
template<typename Map>
std::optional<QString> textAt(const Map &map, const QString &key)
{
    return text(map.value(key));
}

// The integer at `key` of `map`, as strictInt() reads it.
template<typename Map>
std::optional<qint64> strictIntAt(const Map &map, const QString &key)
{
    return strictInt(map.value(key), key);
}

} // namespace read
} // namespace velto
