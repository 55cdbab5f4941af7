#pragma once

#include "core/database/tables.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace velto {

// One staff member's attendance for a day (table `employee_attendances`).
// Built field by field by the attendance state holder.
struct EmployeeAttendanceModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::employeeAttendances;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 employeeId = 0;
    QString employeeName;
    QString nip;
    QString date;
    QString timeIn = QStringLiteral("-");
    QString timeOut = QStringLiteral("-");
    QString status = QStringLiteral("Hadir");
    QString method = QStringLiteral("1-Klik Admin");
    std::optional<QString> notes;
    QString syncStatus = QStringLiteral("pending");

    // Always written "pending" with a fresh change stamp: a stored row waits
    // for its send whatever the record says.
    QVariantMap toMap() const;
};

} // namespace velto
