#pragma once

// The students tab's export of every matching student to the Downloads
// folder: the server's XLSX or PDF file, else a local CSV file (for "excel")
// or a printable HTML page (for "pdf").

#include "models/academic_model.h"
#include "services/export_result.h"
#include "models/student_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velto::student_export {

struct Request
{
    QString format;      // "excel" or "pdf"
    QString classFilter; // "Semua Kelas" for every class
    QString genderFilter;
    QString search;      // the search field's text
};

// "xlsx" for "excel" (any case), else "pdf".
QString extensionFor(const QString &format);
// The class's label for file names and the server's class id (only a class
// the server knows). A label never holds a path separator or a character
// Windows forbids.
struct ClassChoice
{
    QString label;
    std::optional<qint64> classId;
};
ClassChoice classChoice(const QString &classFilter, const QList<ClassModel> &classes);
// "male", "female" or empty.
QString genderKey(const QString &genderFilter);
// "L" or "P" for a stored gender.
QString genderLetter(const QString &stored);

QByteArray csvDocument(const QList<StudentModel> &students);
QByteArray htmlDocument(const QString &label, const QString &classFilter, const QList<StudentModel> &students,
                        const QDateTime &printedAt);

// Runs the export; never throws. The path has native separators. A failure
// outside the server request is a failed outcome naming the reason.
QCoro::Task<ExportResult> exportStudents(Request request, QList<ClassModel> classes);

} // namespace velto::student_export
