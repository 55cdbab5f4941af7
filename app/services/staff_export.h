#pragma once

// Exports of the staff register: the server's XLSX or PDF file when it can
// make one, else a local CSV (for "excel") or a self-printing HTML report
// (for "pdf") of the current page, in the Downloads folder, opened at once.

#include "models/employee_model.h"
#include "services/export_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

namespace velto::staff_export {

struct Request
{
    QString format;       // "excel" or "pdf"
    QString typeFilter;   // sent unless "Semua Status"
    QString searchQuery;  // sent as typed unless empty
    QList<EmployeeModel> page;
    QString schoolName;   // empty: the placeholder heading
};

// "xlsx" for "excel", else "pdf".
QString extensionFor(const QString &format);
// The local files' contents; rows numbered from 1 in page order.
QByteArray csvOf(const QList<EmployeeModel> &page);
QByteArray htmlReportOf(const QList<EmployeeModel> &page, const QString &schoolName, const QDateTime &printedAt);

// Runs the export and opens the written file. Never throws; a failed local
// export is a failed outcome naming the reason.
QCoro::Task<ExportResult> exportEmployees(Request request);

} // namespace velto::staff_export
