#include "providers/student_queries.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/database/register_page.h"

#include <QSet>

namespace velto::student_queries {

namespace {

QCoro::Task<QList<StudentModel>> queryStudents(QString where, QString orderBy)
{
    const QVariantList noArgs;
    co_return co_await loadStudents(std::move(where), noArgs, std::move(orderBy));
}

// A whole-register list kept with the table's change stamp it was read at.
struct KeptList
{
    std::optional<quint64> stamp;
    QList<StudentModel> students;
    // Made from `students` when first asked for: a pass over every student.
    std::optional<QStringList> classOptions;
};

QCoro::Task<QList<StudentModel>> keptOrRead(KeptList *kept, QString where, QString orderBy)
{
    Database *db = co_await LocalDatabase::database();
    const quint64 stamp = db->changeStamp(tables::students);
    if (kept->stamp == stamp) {
        // A copy: QCoro moves from a non-const lvalue given to co_return.
        const QList<StudentModel> copy = kept->students;
        co_return copy;
    }
    QList<StudentModel> students = co_await queryStudents(std::move(where), std::move(orderBy));
    kept->stamp = stamp;
    kept->students = students;
    kept->classOptions.reset();
    co_return students;
}

KeptList &keptActive()
{
    static KeptList list;
    return list;
}

KeptList &keptPrintable()
{
    static KeptList list;
    return list;
}

} // namespace

QCoro::Task<QList<StudentModel>> loadStudents(QString where, QVariantList args, QString orderBy)
{
    Database *db = co_await LocalDatabase::database();
    QueryOptions options;
    options.where = where;
    options.whereArgs = args;
    options.orderBy = orderBy;
    QVariantList bound = options.whereArgs;
    const QString sql = selectSql(tables::students, options, bound);
    // Made on the database worker straight from the rows: a school's every
    // student, with no map per row and none of the work on this thread.
    const register_page::RecordMaker<StudentModel> made("[StudentQueries]");
    co_await db->scan(sql, bound, made);
    co_return made.take();
}

QCoro::Task<ActiveStudents> loadActiveStudents()
{
    const QString activeOnly = QStringLiteral("is_active = 1");
    const QString byClassThenName = QStringLiteral("class_name ASC, name ASC");
    KeptList *kept = &keptActive();
    ActiveStudents active;
    active.students = co_await keptOrRead(kept, activeOnly, byClassThenName);
    // Kept beside the list: the same pass on every visit grew with the school.
    // A list read meanwhile by another visit is not the one kept.
    const bool isKept = kept->students.constData() == active.students.constData();
    if (isKept && !kept->classOptions)
        kept->classOptions = classOptions(active.students);
    active.classOptions = isKept ? *kept->classOptions : classOptions(active.students);
    co_return active;
}

QCoro::Task<QList<StudentModel>> loadPrintableStudents()
{
    const QString activeNotGraduated = QStringLiteral("is_active = 1 AND is_alumni = 0");
    const QString byName = QStringLiteral("name ASC");
    co_return co_await keptOrRead(&keptPrintable(), activeNotGraduated, byName);
}

QCoro::Task<std::optional<Row>> loadLatestAchievement(qint64 studentId)
{
    Database *db = co_await LocalDatabase::database();
    QueryOptions options;
    options.where = QStringLiteral("student_id = ?");
    options.whereArgs << studentId;
    options.orderBy = QStringLiteral("year DESC, id DESC");
    options.limit = 1;
    const Rows rows = co_await db->query(tables::studentAchievements, options);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QStringList classOptions(const QList<StudentModel> &students)
{
    QStringList options{QStringLiteral("Semua Kelas")};
    // Once per student: a look-up in the list would be per student per class.
    QSet<QString> seen{options.constFirst()};
    for (const StudentModel &s : students) {
        if (!s.className.isEmpty() && !seen.contains(s.className)) {
            seen.insert(s.className);
            options.append(s.className);
        }
    }
    return options;
}

} // namespace velto::student_queries
