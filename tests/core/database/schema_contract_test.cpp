#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "models/academic_model.h"
#include "models/employee_attendance_model.h"
#include "models/employee_model.h"
#include "models/letter_model.h"
#include "models/school_model.h"
#include "models/student_attendance_model.h"
#include "models/student_model.h"
#include "models/template_model.h"
#include "support/await.h"

#include <functional>

using namespace velto;
using velto::test::await;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << (v.isNull() ? "NULL" : v.toString().toStdString()) << " (" << (v.typeName() ? v.typeName() : "invalid") << ")";
}
QT_END_NAMESPACE

namespace {

// One record family against its table: the row a default record writes, and
// that row read back through the family's own conversion.
struct Contract
{
    const char *record;
    QString table;
    std::function<QVariantMap()> defaultRow;
    std::function<QVariantMap(const QVariantMap &)> readBack;
};

template<typename T>
Contract contract(const char *record)
{
    return {record, T::table, [] { return T{}.toMap(); },
            [](const QVariantMap &row) { return T::fromMap(row).toMap(); }};
}

std::vector<Contract> contracts()
{
    return {
        contract<SchoolModel>("SchoolModel"),
        contract<LetterModel>("LetterModel"),
        contract<TemplateModel>("TemplateModel"),
        contract<StudentModel>("StudentModel"),
        contract<EmployeeModel>("EmployeeModel"),
        contract<ClassModel>("ClassModel"),
        contract<AcademicYearModel>("AcademicYearModel"),
        contract<AcademicYearPeriodModel>("AcademicYearPeriodModel"),
        contract<SubjectModel>("SubjectModel"),
        contract<ScheduleCategoryModel>("ScheduleCategoryModel"),
        contract<SchedulePeriodModel>("SchedulePeriodModel"),
        contract<ScheduleModel>("ScheduleModel"),
        contract<StudentAttendanceModel>("StudentAttendanceModel"),
        // Written only: the attendance screen reads its rows through its own query.
        {"EmployeeAttendanceModel", EmployeeAttendanceModel::table, [] { return EmployeeAttendanceModel{}.toMap(); },
         {}},
    };
}

// Every record's default row goes into a freshly created schema and comes
// back unchanged, so a column renamed on one side only fails here, by name.
TEST(SchemaContract, EveryRecordRoundTripsThroughItsTable)
{
    Clock::setForTests(QDateTime(QDate(2027, 3, 9), QTime(10, 15, 30)));
    Database *db = await(LocalDatabase::database());
    for (const Contract &c : contracts()) {
        SCOPED_TRACE(c.record);
        const QVariantMap written = c.defaultRow();
        qint64 id = -1;
        try {
            id = await(db->insert(c.table, written));
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.record << " does not fit table " << c.table.toStdString() << ": " << e.what();
            continue;
        }
        if (!c.readBack)
            continue;
        QueryOptions options;
        options.where = QStringLiteral("rowid = ?");
        options.whereArgs = {id};
        const Rows rows = await(db->query(c.table, options));
        ASSERT_EQ(rows.size(), 1);
        // What the conversion itself makes of the row it wrote (a template
        // without a title takes its name): the table must not change that.
        const QVariantMap expected = c.readBack(written);
        QVariantMap back = c.readBack(rows.first());
        if (!written.contains(QStringLiteral("id")))
            back.remove(QStringLiteral("id"));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            EXPECT_TRUE(back.contains(it.key())) << "column " << it.key().toStdString() << " is not read back";
            EXPECT_EQ(back.value(it.key()), it.value()) << "column " << it.key().toStdString();
        }
        for (auto it = back.cbegin(); it != back.cend(); ++it)
            EXPECT_TRUE(expected.contains(it.key())) << "column " << it.key().toStdString() << " appears on reading";
    }
}

} // namespace
