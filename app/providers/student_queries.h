#pragma once

// Reads of the local student register for screens that only need a list
// (the letters tab's pickers, the labels). Each throws on a database failure.

#include "core/database/database.h"
#include "models/student_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velto::student_queries {

// Students matching `where` (bound `args`), in `orderBy`; a row that does
// not convert is skipped.
QCoro::Task<QList<StudentModel>> loadStudents(QString where, QVariantList args, QString orderBy);
// Active students, by class then name, with their class options
// (classOptions below). The two whole-register reads are kept and read
// again only after the students table changed, so a screen that shows them
// costs the read once per change, not once per visit.
struct ActiveStudents
{
    QList<StudentModel> students;
    QStringList classOptions;
};
QCoro::Task<ActiveStudents> loadActiveStudents();
// Active students who have not graduated, by name (what labels and cards print).
QCoro::Task<QList<StudentModel>> loadPrintableStudents();
// The student's latest achievement row (by year, then id), or none.
QCoro::Task<std::optional<Row>> loadLatestAchievement(qint64 studentId);
// "Semua Kelas" and each non-empty class name once, in list order.
QStringList classOptions(const QList<StudentModel> &students);

} // namespace velto::student_queries
