// The two attendance views as a clerk reaches them: the sample school server
// as its own process, sign in, the synchronisation, the class sheet and
// today's staff list from the synchronised records; a mark saved and a
// status recorded; then the program started again with the server gone.

#include "real_path_fixture.h"

#include "providers/academic_provider.h"
#include "providers/attendance_provider.h"
#include "views/attendance/presensi_pegawai_view.h"
#include "views/attendance/presensi_siswa_view.h"
#include "support/find_child.h"

#include <QApplication>

#include <QAbstractItemModel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto::test {
namespace {

class AttendanceRealPathTest : public RealPathFixture
{
protected:
    void TearDown() override
    {
        host.reset();
        RealPathFixture::TearDown();
    }

    // One view in a window of the smallest size, on the program's own scope.
    template<typename View>
    View *showView()
    {
        host = std::make_unique<QWidget>();
        host->resize(1050, 700);
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new View(*scope, host.get());
        layout->addWidget(view);
        host->show();
        spin(200);
        return view;
    }

    QStringList sheetNames()
    {
        QStringList out;
        for (const auto &row : scope->get<AttendanceProvider>().studentAttendances())
            out << row.studentName + QLatin1Char('=') + row.status;
        return out;
    }

    QStringList staffRows()
    {
        QStringList out;
        for (const auto &row : scope->get<AttendanceProvider>().employeeAttendances())
            out << row.employeeName + QLatin1Char('=') + row.status;
        return out;
    }

    // The students tab of the main window, on its "Presensi Siswa" pill.
    void openStudentsSheet()
    {
        host.reset();
        mainWindow()->selectTab(RibbonTab::Students);
        flushDeletes();
        spin(300);
        auto *pill = currentTab(mainWindow())->findChild<QPushButton *>(QStringLiteral("presensiSiswaPill"));
        ASSERT_TRUE(pill);
        QTest::mouseClick(pill, Qt::LeftButton);
        AttendanceProvider &attendance = scope->get<AttendanceProvider>();
        ASSERT_TRUE(waitUntil([&] { return !attendance.isLoadingStudents() && !attendance.studentAttendances().isEmpty(); },
                              20000));
    }

    std::unique_ptr<QWidget> host;
};

TEST_F(AttendanceRealPathTest, SignInSyncOpenTheViewsThenWithoutTheServer)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    ASSERT_FALSE(HasFatalFailure());

    // The students tab's visit: academic data and the sheet.
    AcademicProvider &academic = scope->get<AcademicProvider>();
    AttendanceProvider &attendance = scope->get<AttendanceProvider>();
    ASSERT_TRUE(waitUntil([&] { return !academic.isLoading() && !academic.classes().isEmpty(); }, 20000));
    showView<PresensiSiswaView>();
    ASSERT_TRUE(waitUntil([&] { return !attendance.isLoadingStudents() && !attendance.studentAttendances().isEmpty(); },
                          20000));
    const QString firstClass = attendance.selectedClassName();
    EXPECT_FALSE(firstClass.isEmpty());
    attendance.updateStudentStatus(0, QStringLiteral("Sakit"));
    attendance.updateStudentNotes(0, QStringLiteral("Demam"));
    ASSERT_TRUE(await(attendance.saveStudentAttendances()));
    const QStringList online = sheetNames();
    shot(QStringLiteral("real_presensi_siswa_online.png"), host.get());
    openStudentsSheet();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(sheetNames(), online);
    shot(QStringLiteral("real_students_tab_presensi_online.png"));

    // The staff tab's visit: today's list of the synchronised staff.
    await(attendance.fetchEmployeeAttendances());
    ASSERT_GE(attendance.employeeAttendances().size(), 4);
    ASSERT_TRUE(await(attendance.quickRecordEmployeeAttendance(attendance.employeeAttendances().first(),
                                                               QStringLiteral("Izin"))));
    showView<PresensiPegawaiView>();
    const QStringList staffOnline = staffRows();
    EXPECT_TRUE(staffOnline.first().endsWith(QStringLiteral("=Izin")));
    shot(QStringLiteral("real_presensi_pegawai_online.png"), host.get());

    // The program again, with the server stopped.
    host.reset();
    restartWithoutServer();
    ASSERT_FALSE(HasFatalFailure());
    AcademicProvider &academicAgain = scope->get<AcademicProvider>();
    ASSERT_TRUE(waitUntil([&] { return !academicAgain.isLoading() && !academicAgain.classes().isEmpty(); }, 20000));
    AttendanceProvider &again = scope->get<AttendanceProvider>();
    showView<PresensiSiswaView>();
    ASSERT_TRUE(waitUntil([&] { return !again.isLoadingStudents() && !again.studentAttendances().isEmpty(); }, 20000));
    EXPECT_EQ(again.selectedClassName(), firstClass);
    EXPECT_EQ(sheetNames(), online);
    shot(QStringLiteral("real_presensi_siswa_offline.png"), host.get());
    openStudentsSheet();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(sheetNames(), online);
    shot(QStringLiteral("real_students_tab_presensi_offline.png"));

    await(again.fetchEmployeeAttendances());
    showView<PresensiPegawaiView>();
    EXPECT_EQ(staffRows(), staffOnline);
    shot(QStringLiteral("real_presensi_pegawai_offline.png"), host.get());
}

} // namespace
} // namespace velto::test
