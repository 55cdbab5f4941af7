/*
 * Checks how the attendance models are written to and read from database rows, and how student
 * statuses map to the server's words. The student row is read back and compared whole, so a column
 * lost on either side shows up. The employee model is only written, because its row does not carry
 * over the sync status the object held.
 */
#include <gtest/gtest.h>

#include "model_test_util.h"
#include "models/employee_attendance_model.h"
#include "models/student_attendance_model.h"

using namespace velto;
using velto::test::row;

TEST(StudentAttendanceModel, RowDefaultsAndNoServerIdFallback)
{
    const StudentAttendanceModel a = StudentAttendanceModel::fromMap(row(R"({"id": 5, "server_id": null})"));
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.serverId, std::nullopt);
    EXPECT_EQ(a.studentId, 0);
    EXPECT_EQ(a.sessionType, "masuk");
    EXPECT_EQ(a.status, "Hadir");
    EXPECT_EQ(a.syncStatus, "synced");
    // An id given as text is refused, not parsed: "5" throws instead of becoming 5.
    EXPECT_THROW(StudentAttendanceModel::fromMap(row(R"({"student_id": "5"})")), ConversionError);
}

TEST(StudentAttendanceModel, RowRoundTripAndCopy)
{
    StudentAttendanceModel a;
    a.id = 1;
    a.studentId = 9;
    a.date = "2026-05-01";
    a.status = "Izin";
    a.notes = "Acara keluarga";
    a.syncStatus = "pending";
    a.updatedAt = "2026-05-01T07:00:00.000000";
    const QVariantMap m = a.toMap();
    EXPECT_EQ(m.size(), 16);
    // Comparing row with row covers all 16 columns without needing an equality operator on the
    // model.
    EXPECT_EQ(StudentAttendanceModel::fromMap(m).toMap(), m);

    const StudentAttendanceModel c = a.copyWith(QStringLiteral("Sakit"));
    EXPECT_EQ(c.status, "Sakit");
    EXPECT_EQ(c.notes, "Acara keluarga");
}

TEST(StudentAttendanceModel, ServerStatusWords)
{
    EXPECT_EQ(StudentAttendanceModel::statusToServer("SAKIT"), "sick");
    EXPECT_EQ(StudentAttendanceModel::statusToServer("Izin"), "permitted");
    EXPECT_EQ(StudentAttendanceModel::statusToServer("alpa"), "absent");
    // Lateness folds into attendance in both directions: Terlambat goes out as present, and late
    // comes in as Hadir.
    EXPECT_EQ(StudentAttendanceModel::statusToServer("Terlambat"), "present");
    EXPECT_EQ(StudentAttendanceModel::statusFromServer("alpha"), "Alpa");
    EXPECT_EQ(StudentAttendanceModel::statusFromServer("PERMIT"), "Izin");
    EXPECT_EQ(StudentAttendanceModel::statusFromServer("s"), "Sakit");
    EXPECT_EQ(StudentAttendanceModel::statusFromServer("late"), "Hadir");
}

TEST(EmployeeAttendanceModel, RowIsAlwaysPendingAndFresh)
{
    EmployeeAttendanceModel e;
    e.employeeId = 3;
    e.syncStatus = "synced";
    const QVariantMap m = e.toMap();
    EXPECT_EQ(m.value("sync_status").toString(), "pending");
    EXPECT_FALSE(m.value("updated_at").toString().isEmpty());
    EXPECT_FALSE(m.contains("id"));
    EXPECT_FALSE(m.value("notes").isValid());
}
