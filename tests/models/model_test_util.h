#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "core/support/json_read.h"

namespace velto::test {

// A server object written as JSON text.
inline QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A database row written as JSON text (null → NULL, as the database returns it).
inline QVariantMap row(const char *text)
{
    return read::toVariantMap(json(text));
}

} // namespace velto::test
