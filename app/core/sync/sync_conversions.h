#pragma once

// The record conversions the engine needs, from server JSON and local rows
// to rows and request bodies. Each throws when an item cannot be converted.

#include "core/database/database.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velto::sync_conversions {

// A converted server item: its row and, for a school year, its semesters.
struct Converted
{
    Row row;
    QList<Row> children;
    std::optional<qint64> serverId;
    // The item carried no change stamp: `updated_at` is the time of this
    // pull, so it says nothing about whether the row changed.
    bool stampedHere = false;
};

Converted student(const QJsonObject &item);
// The same row read straight from the JSON, without a record in between;
// `now` is the change stamp of an item that carries none.
Converted student(const QJsonObject &item, const QString &now);
Converted employee(const QJsonObject &item);
Converted employee(const QJsonObject &item, const QString &now);
Converted schoolClass(const QJsonObject &item);
Converted academicYear(const QJsonObject &item);
Converted subject(const QJsonObject &item);
Converted scheduleCategory(const QJsonObject &item);
Converted schedulePeriod(const QJsonObject &item);
Converted schedule(const QJsonObject &item);
// The same with `now` as the change stamp of an item that carries none.
Converted schoolClass(const QJsonObject &item, const QString &now);
Converted subject(const QJsonObject &item, const QString &now);
Converted scheduleCategory(const QJsonObject &item, const QString &now);
Converted schedulePeriod(const QJsonObject &item, const QString &now);
Converted schedule(const QJsonObject &item, const QString &now);

// A pending letter row as an item of the push; `template_id` still local.
QJsonObject letterPushItem(const Row &row);
// The local template id of a pending letter row.
std::optional<qint64> letterTemplateId(const Row &row);

// A pending student row as a request body and its class id.
struct StudentPush
{
    QJsonObject body;
    std::optional<qint64> classId;
};
StudentPush studentPush(const Row &row);

// A school map (server object or merged settings) as a profile row.
Row schoolRow(const QVariantMap &map);

// A template map (server object or manifest entry) as a templates row.
Row templateRow(const QVariantMap &map);

} // namespace velto::sync_conversions
