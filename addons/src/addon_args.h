/*
 * Reads one named value from a call's arguments and yields nullopt when the key is missing, the
 * arguments are no map or the type is wrong, so callers can tell absent from zero or false.
 */
#pragma once

// Small readers for the argument maps of the add-on channels.

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velto::addons {

inline std::optional<double> numberArg(const QVariant &args, const char *key)
{
    const QVariant v = args.toMap().value(QString::fromLatin1(key));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!v.isValid() || !ok || v.typeId() == QMetaType::QString)
        return std::nullopt;
    return d;
}

inline std::optional<bool> boolArg(const QVariant &args, const char *key)
{
    const QVariant v = args.toMap().value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

inline std::optional<QString> stringArg(const QVariant &args, const char *key)
{
    const QVariant v = args.toMap().value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace velto::addons
