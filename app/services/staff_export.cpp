/*
 * Exports the staff list to a file and opens it, preferring a file made by the server.
 * exportEmployees first streams the server's export into the export folder; if that throws or the
 * answer is not saved, it falls through to a local file built from the rows in the request. csvOf
 * and htmlReportOf build that local content and do no input or output themselves. The result tells
 * which kind of file was made and, where the server answered with something unusable, carries that
 * problem along even if the local export succeeds.
 */
#include "services/staff_export.h"

#include "core/support/dates.h"

#include "core/network/api_http.h"
#include "core/support/clock.h"
#include "core/support/csv_text.h"
#include "core/support/file_write.h"
#include "platform/file_opener.h"
#include "platform/known_folders.h"
#include "providers/employee_provider.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QVariantMap>

#include <stdexcept>

namespace velto::staff_export {

namespace {

// Only none becomes a dash; a stored empty text stays empty.
QString orDash(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("-");
}

QString cell(const QString &value, bool centred = false)
{
    // Escaped here, so callers pass raw text: "A & B" becomes "A &amp; B". Text that is already
    // escaped would show its entities.
    return (centred ? QStringLiteral("<td class=\"center\">") : QStringLiteral("<td>")) + value.toHtmlEscaped()
           + QStringLiteral("</td>");
}

QString stamp()
{
    // Read anew on each call, so the local file can bear a later time than the server file tried
    // before it.
    return Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString exportFolder()
{
    return platform::exportFolder(platform::ExportFolder::knownDownloads);
}

} // namespace

QString extensionFor(const QString &format)
{
    // These are the kinds asked of the server. The local fallback splits formats the same way but
    // writes csv for "excel" and html for the rest.
    return format == QLatin1String("excel") ? QStringLiteral("xlsx") : QStringLiteral("pdf");
}

QByteArray csvOf(const QList<EmployeeModel> &page)
{
    QList<QStringList> rows;
    int number = 0;
    for (const EmployeeModel &e : page) {
        // A code other than P or L is written out as it is.
        const QString gender = e.gender == QLatin1String("P")   ? QStringLiteral("Perempuan")
                               : e.gender == QLatin1String("L") ? QStringLiteral("Laki-laki")
                                                                : e.gender;
        // Ten cells in the order of the ten headings below; a column added to one must be added to
        // the other. The number skips csv_text::field because it holds digits only.
        rows << QStringList{QString::number(++number),
                            csv_text::field(e.name),
                            csv_text::field(e.nip),
                            csv_text::field(gender),
                            csv_text::field(e.employmentType),
                            csv_text::field(e.position),
                            csv_text::field(orDash(e.subject)),
                            csv_text::field(orDash(e.phone)),
                            csv_text::field(e.isConnected() ? QStringLiteral("Terhubung")
                                                            : QStringLiteral("Belum Terhubung")),
                            csv_text::field(e.isActive ? QStringLiteral("Aktif") : QStringLiteral("Non-Aktif"))};
    }
    return csv_text::document(
        QStringLiteral("No,Nama Lengkap,NIP,Jenis Kelamin,Status ASN,Jabatan,Mata Pelajaran,No Telepon,Status Akun,Status"),
        rows);
}

QByteArray htmlReportOf(const QList<EmployeeModel> &page, const QString &schoolName, const QDateTime &printedAt)
{
    // A blank name gives the fixed one; any other is used untrimmed.
    const QString school = schoolName.trimmed().isEmpty() ? QStringLiteral("SMP NEGERI 3 WANORU") : schoolName;
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"id\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Laporan Data Pegawai</title>\n<style>\n"
        "body { font-family: Arial, sans-serif; font-size: 11px; margin: 24px; }\n"
        ".header { text-align: center; border-bottom: 2px solid black; padding-bottom: 8px; margin-bottom: 16px; }\n"
        ".header h2, .header h3 { margin: 4px 0; }\n"
        "table { width: 100%; border-collapse: collapse; }\n"
        "th, td { border: 1px solid black; padding: 4px 6px; text-align: left; }\n"
        "th { background: whitesmoke; }\n"
        ".center { text-align: center; }\n"
        ".footer { margin-top: 12px; font-size: 9px; color: gray; text-align: right; }\n"
        "</style>\n</head>\n<body>\n");
    html += QStringLiteral("<div class=\"header\">\n<h2>") + school.toHtmlEscaped()
            + QStringLiteral("</h2>\n<h3>LAPORAN DATA GURU &amp; PEGAWAI (GTK)</h3>\n</div>\n");
    // Nine headings, matched by position with the nine cells of each row below.
    html += QStringLiteral(
        "<table>\n<thead>\n<tr><th class=\"center\" style=\"width: 30px\">No</th><th>Nama Lengkap</th><th>NIP</th>"
        "<th class=\"center\" style=\"width: 40px\">JK</th><th>Status ASN</th><th>Jabatan</th>"
        "<th>Mata Pelajaran</th><th>No HP</th><th class=\"center\">Status Akun</th></tr>\n</thead>\n<tbody>\n");
    int number = 0;
    for (const EmployeeModel &e : page) {
        // Unlike orDash, this counts an empty text as missing too, so the report shows a dash
        // where the csv leaves the field empty.
        const bool noSubject = !e.subject || e.subject->isEmpty();
        const bool noPhone = !e.phone || e.phone->isEmpty();
        html += QStringLiteral("<tr>") + cell(QString::number(++number), true) + cell(e.name) + cell(e.nip)
                + cell(e.gender == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral("L"), true)
                + cell(e.employmentType) + cell(e.position)
                + cell(noSubject ? QStringLiteral("-") : *e.subject) + cell(noPhone ? QStringLiteral("-") : *e.phone)
                + cell(e.isConnected() ? QStringLiteral("Terhubung") : QStringLiteral("-"), true)
                + QStringLiteral("</tr>\n");
    }
    const QString printed = dates::printedStamp(printedAt);
    // The script opens the browser's print dialog once the page has loaded, which is how the html
    // report gets onto paper.
    html += QStringLiteral("</tbody>\n</table>\n<div class=\"footer\">Dicetak pada: ") + printed.toHtmlEscaped()
            + QStringLiteral(" \u2022 Velto Desktop Platform</div>\n"
                             "<script>window.onload = function() { window.print(); };</script>\n</body>\n</html>\n");
    // Must stay UTF-8, the charset declared in the head.
    return html.toUtf8();
}

QCoro::Task<ExportResult> exportEmployees(Request request)
{
    const QString extension = extensionFor(request.format);
    // Stays empty when the server could not be used at all; it is filled only when an answer came
    // but was no usable file.
    QString serverFileProblem;
    try {
        QVariantMap query;
        // The catch-all filter is left out of the query, as is an empty search, so the server sees
        // only real restrictions.
        if (request.typeFilter != EmployeeProvider::allStatuses)
            query.insert(QStringLiteral("type"), request.typeFilter);
        if (!request.searchQuery.isEmpty())
            query.insert(QStringLiteral("search"), request.searchQuery);
        const QString path = QStringLiteral("/employees/export/") + request.format;
        const QString folder = exportFolder();
        // The throw lands in the catch below, so a folder that cannot be made also leads to the
        // local attempt, which reports its own problem.
        if (!QDir().mkpath(folder))
            throw std::runtime_error(("folder " + QDir::toNativeSeparators(folder) + " tidak dapat dibuat").toStdString());
        // Streamed into its file, kept only when whole and of the kind asked for.
        const QString file =
            QDir(folder).filePath(QStringLiteral("Data_Pegawai_") + stamp() + QLatin1Char('.') + extension);
        const api_http::Answer answer = co_await api_http::download(path, query, file, fileHeadsFor(extension));
        // The only way out with a server file; every other path goes on to the local export.
        if (answer.saved) {
            platform::openWithDefaultApplication(file);
            co_return ExportResult{Outcome::ok(), ExportMade::serverFile, file, {}};
        }
        // Something was received, but not of the kind asked for. It is noted for the result, and
        // the local export goes ahead.
        if (!answer.head.isEmpty()) {
            qWarning().noquote() << "[StaffExport] the server's file is no" << extension << "file";
            serverFileProblem = unusableServerFile(extension);
        }
    } catch (...) {
        // The exception is only described here. C++ does not allow co_await inside a handler, so
        // the local export has to follow after the catch block.
        const api_http::Failure failure = api_http::describe(std::current_exception());
        qWarning().noquote() << "[StaffExport] Server export failed, exporting locally:" << failure.text;
        // A success status with a failure means that the server did answer, so the user is told.
        // With status 500 or no connection the text is only logged.
        if (failure.hasAnswer && failure.status >= 200 && failure.status < 300)
            serverFileProblem = failure.text;
    }

    const bool csv = request.format == QLatin1String("excel");
    const QString folder = exportFolder();
    const QString file = QDir(folder).filePath(csv ? QStringLiteral("Data_Pegawai_") + stamp() + QStringLiteral(".csv")
                                                   : QStringLiteral("Laporan_Data_Pegawai_") + stamp()
                                                         + QStringLiteral(".html"));
    // Holds exactly the rows handed over in the request; the filter and the search are not applied
    // again.
    const QByteArray bytes = csv ? csvOf(request.page) : htmlReportOf(request.page, request.schoolName, Clock::now());
    // Empty text means the file was written.
    const QString problem = co_await file_write::writeInFolder(folder, file, bytes);
    const ExportMade made = csv ? ExportMade::localCsv : ExportMade::localHtml;
    if (!problem.isEmpty()) {
        qWarning().noquote() << "[StaffExport] Local export not saved:" << problem;
        // No path is returned, as there is no file to show, but the kind that was tried and the
        // server's problem are kept.
        co_return ExportResult{Outcome::failure(problem), made, QString(), serverFileProblem};
    }
    platform::openWithDefaultApplication(file);
    co_return ExportResult{Outcome::ok(), made, file, serverFileProblem};
}

} // namespace velto::staff_export
