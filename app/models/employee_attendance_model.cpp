/*
 * Flattens one staff attendance record into a column map for its table.
 */
#include "models/employee_attendance_model.h"

#include "core/support/dates.h"
#include "core/support/json_read.h"

namespace velto {

using namespace read;

QVariantMap EmployeeAttendanceModel::toMap() const
{
    QVariantMap r;
    // Without a local id the key is left out instead of written as null, so the map itself shows
    // whether the record already had one.
    if (id)
        r.insert(QStringLiteral("id"), *id);
    r.insert(QStringLiteral("server_id"), orNull(serverId));
    r.insert(QStringLiteral("employee_id"), employeeId);
    r.insert(QStringLiteral("employee_name"), employeeName);
    r.insert(QStringLiteral("nip"), nip);
    r.insert(QStringLiteral("date"), date);
    r.insert(QStringLiteral("time_in"), timeIn);
    r.insert(QStringLiteral("time_out"), timeOut);
    r.insert(QStringLiteral("status"), status);
    r.insert(QStringLiteral("method"), method);
    r.insert(QStringLiteral("notes"), orNull(notes));
    r.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
    r.insert(QStringLiteral("updated_at"), dates::changeStamp());
    return r;
}

} // namespace velto
