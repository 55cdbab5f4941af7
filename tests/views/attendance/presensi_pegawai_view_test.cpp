/*
 * Checks the staff attendance view with three staff rows in the local table and a signed-in clerk
 * whose email decides whose attendance the self button records. Tests sign in where the own card
 * matters, open the view, act on its buttons, chips, search field or card menu, and read the
 * list's model, the snackbar, the stored rows and the server's log. The list's row order is relied
 * on throughout: Ani is row 0, Bayu row 1 and Citra row 2. A plain test beside them covers the
 * status colours.
 */
#include "views/attendance/attendance_fixture.h"

#include "views/attendance/presensi_pegawai_view.h"
#include "providers/employee_provider.h"
#include "views/attendance/staff_attendance_list.h"
#include "widgets/chip.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

class PresensiPegawaiTest : public AttendanceViewTest
{
protected:
    void SetUp() override
    {
        AttendanceViewTest::SetUp();
        // Local ids 1 to 3 and server ids 501 to 503 are kept apart so that a test can tell which
        // of the two was sent. Bayu has a blank NIP, and Citra has no email.
        insertRow("employees", {{"id", 1}, {"server_id", 501}, {"name", "Ani Guru"}, {"nip", "198001012005012001"},
                                {"email", "ani@sekolah.id"}, {"is_active", 1}});
        insertRow("employees", {{"id", 2}, {"server_id", 502}, {"name", "Bayu Staf"}, {"nip", ""},
                                {"email", "tu@sekolah.id"}, {"is_active", 1}});
        insertRow("employees", {{"id", 3}, {"server_id", 503}, {"name", "Citra Wulandari"}, {"nip", "199105052015022003"},
                                {"is_active", 1}});
    }

    // Stores a session in the vault, which is where the own card's email comes from. Call it
    // before open(), so the view finds the session when it is built.
    void signIn(const QString &email)
    {
        CredentialVault::UserSession session;
        session.email = email;
        session.name = QStringLiteral("Tata Usaha");
        session.password = QStringLiteral("rahasia");
        session.token = QStringLiteral("t");
        session.serverUrl = server.baseUrl();
        await(CredentialVault::instance().saveUserSession(session));
    }

    PresensiPegawaiView *open()
    {
        // The attendance is fetched before the view exists, so the rows are there as soon as it is
        // shown.
        await(attendance().fetchEmployeeAttendances());
        view = show(new PresensiPegawaiView(*scope));
        return view;
    }

    QStringList shownNames()
    {
        QStringList names;
        auto *list = find<QListView>("attendanceStaffList");
        for (int i = 0; i < list->model()->rowCount(); ++i)
            names << list->model()->index(i, 0).data().toString();
        return names;
    }


    PresensiPegawaiView *view = nullptr;
};

} // namespace

TEST_F(PresensiPegawaiTest, SearchChipsAndACardWithoutAnOwnStaffRow)
{
    signIn(QStringLiteral("kepala@sekolah.id"));
    open();
    auto *button = find<QPushButton>("attendanceSelfButton");
    // No staff row has this email, so there is nobody to record for and the button is disabled.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(find<QLabel>("attendanceSelfLine")->text().contains("belum terhubung"));
    EXPECT_EQ(shownNames(), (QStringList{"Ani Guru", "Bayu Staf", "Citra Wulandari"}));
    auto *list = find<QListView>("attendanceStaffList");
    // Without a record for the day the line shows the date and NIP, with "-" standing for Bayu's
    // blank one.
    EXPECT_EQ(list->model()->index(1, 0).data(StaffAttendanceListModel::DetailRole).toString(),
              "2026-12-14 \u2022 NIP: -");
    EXPECT_EQ(list->model()->index(0, 0).data(StaffAttendanceListModel::MethodRole).toString(), "Metode: -");
    expectCleanLayout();
    screenshot(QStringLiteral("presensi_pegawai_unlinked_1050.png"));

    auto *search = find<QLineEdit>("attendanceSearch");
    // The spaces are trimmed, and "2015" occurs in the NIP 199105052015022003, which is Citra's
    // alone. So the search covers the number as well as the name.
    QTest::keyClicks(search, " 2015 ");
    ASSERT_TRUE(waitUntil([&] { return shownNames() == QStringList{"Citra Wulandari"}; }));
    search->clear();
    ASSERT_TRUE(waitUntil([&] { return shownNames().size() == 3; }));

    // Chip 3 is "Izin / Sakit": nobody yet.
    QTest::mouseClick(find<Chip>("attendanceFilter3"), Qt::LeftButton);
    // Choosing one chip releases the one chosen before, here chip 0.
    EXPECT_TRUE(find<Chip>("attendanceFilter3")->isChecked());
    EXPECT_FALSE(find<Chip>("attendanceFilter0")->isChecked());
    ASSERT_TRUE(waitUntil([&] { return shownNames().isEmpty(); }));
    EXPECT_TRUE(find<QWidget>("attendanceStaffEmpty")->isVisible());
    expectCleanLayout();

    // A later visit shows the search the list is still filtered by.
    attendance().setEmployeeSearchQuery("ani");
    delete view;
    view = show(new PresensiPegawaiView(*scope));
    EXPECT_EQ(find<QLineEdit>("attendanceSearch")->text(), "ani");
}

TEST_F(PresensiPegawaiTest, OwnCheckInThenCheckOutThenNothingMore)
{
    signIn(QStringLiteral("tu@sekolah.id"));
    open();
    // This email is Bayu's, so the clicks below record for row 1. The same button serves both
    // steps and its text tells which comes next.
    auto *button = find<QPushButton>("attendanceSelfButton");
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Absen Masuk");
    EXPECT_EQ(find<QLabel>("attendanceSelfLine")->text(),
              "Masuk: - \u2022 Pulang: - (Tanpa Face Detection, langsung rekam kehadiran)");

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Presensi Masuk berhasil direkam!")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
    EXPECT_EQ(button->text(), "Absen Pulang");
    EXPECT_TRUE(find<QLabel>("attendanceSelfLine")->text().startsWith("Masuk: 07:20:00 \u2022 Pulang: -"));
    auto *list = find<QListView>("attendanceStaffList");
    EXPECT_EQ(list->model()->index(1, 0).data(StaffAttendanceListModel::StatusRole).toString(), "Hadir");
    EXPECT_EQ(list->model()->index(1, 0).data(StaffAttendanceListModel::MethodRole).toString(),
              "Metode: 1-Klik Velto Admin");
    screenshot(QStringLiteral("presensi_pegawai_checked_in_1050.png"));

    // Moves the clock on before the second click, so the two times can be told apart: 07:20:00
    // stays as the arrival and 14:05:00 becomes the departure.
    Clock::setForTests(QDateTime(QDate(2026, 12, 14), QTime(14, 5, 0)));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Presensi Pulang berhasil direkam!")));
    EXPECT_TRUE(find<QLabel>("attendanceSelfLine")->text().startsWith("Masuk: 07:20:00 \u2022 Pulang: 14:05:00"));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Anda sudah merekam presensi masuk dan pulang hari ini.")));
    // Check-in and check-out share one row for the day, and the third click adds none.
    EXPECT_EQ(rowsOf("employee_attendances").size(), 1);
}

TEST_F(PresensiPegawaiTest, TheCardMenuRecordsAStatusWithOneClick)
{
    open();
    auto *list = find<QListView>("attendanceStaffList");
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // list. It is drawn in by one pixel on each side before the delegate works out where the menu
    // button lies.
    const QRect card = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      StaffAttendanceDelegate::menuRect(card.adjusted(1, 1, -1, -1)).center());
    QMenu *menu = nullptr;
    // The menu is a popup of its own, so it is found through the application and not by a search
    // in the window.
    ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
    QStringList labels;
    for (QAction *action : menu->actions())
        labels << action->text();
    EXPECT_EQ(labels, (QStringList{"Tandai Hadir", "Tandai Terlambat", "Tandai Izin", "Tandai Sakit", "Tandai Alpa"}));
    menu->findChild<QAction *>("attendanceMarkSakit")->trigger();
    menu->close();

    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Presensi Citra Wulandari diubah ke Sakit!")));
    EXPECT_EQ(list->model()->index(2, 0).data(StaffAttendanceListModel::StatusRole).toString(), "Sakit");
    // Once a record exists the line shows the two times in place of the NIP. Both are "-", as
    // marking someone sick records no arrival.
    EXPECT_EQ(list->model()->index(2, 0).data(StaffAttendanceListModel::DetailRole).toString(),
              "2026-12-14 \u2022 Masuk: - | Pulang: -");
    const auto posts = server.requests("POST", "/employee-attendance");
    ASSERT_EQ(posts.size(), 1);
    // The server is told its own id for Citra, 503, and not the local id 3.
    EXPECT_EQ(posts.first().body.toObject().value("employee_id").toInteger(), 503);

    // The keyboard reaches the same menu.
    list->setFocus();
    // Return opens the menu for the current row, so one has to be set first.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    QApplication::activePopupWidget()->close();
    expectCleanLayout();
}

TEST(StaffStatusColours, FollowTheLowerCasedStatus)
{
    // Mixed spellings such as "HADIR" and "sakit" show that case does not matter. Leave and
    // sickness share a colour, and a person not yet recorded gets the muted one.
    const auto &pal = theme::palette();
    const struct
    {
        const char *status;
        QColor expected;
    } cases[] = {{"HADIR", pal.success}, {"Terlambat", pal.amber},      {"Izin", pal.primary},
                 {"sakit", pal.primary}, {"Alpa", pal.error},           {"Belum Absen", pal.onSurfaceVariant}};
    for (const auto &c : cases)
        EXPECT_EQ(staff_status::colour(QString::fromUtf8(c.status)), c.expected) << c.status;
}

TEST_F(PresensiPegawaiTest, NewStaffAndTheOwnCardFollowTheRegister)
{
    // Registered before the view is built, so the view and the test share the same staff register.
    scope->registerHolder<EmployeeProvider>([] { return std::make_unique<EmployeeProvider>(); }, {});
    signIn(QStringLiteral("baru@sekolah.id"));
    open();
    EXPECT_FALSE(find<QPushButton>("attendanceSelfButton")->isEnabled());

    // The clerk's own staff row is added in the staff register.
    EmployeeModel own;
    // The email matches the session saved above, and that match is what links the new row to the
    // own card.
    own.name = QStringLiteral("Dodi Baru");
    own.email = QStringLiteral("baru@sekolah.id");
    own.employmentType = QStringLiteral("Honorer / GTT");
    own.position = QStringLiteral("Staf TU");
    ASSERT_TRUE(await(scope->get<EmployeeProvider>().saveEmployee(own)));
    // The test fetches nothing itself after saving; the new name and the enabled button have to
    // come from the view following the register.
    ASSERT_TRUE(waitUntil([&] { return shownNames().contains("Dodi Baru"); }));
    ASSERT_TRUE(waitUntil([&] { return find<QPushButton>("attendanceSelfButton")->isEnabled(); }));
    EXPECT_EQ(find<QPushButton>("attendanceSelfButton")->text(), "Absen Masuk");
}

TEST_F(PresensiPegawaiTest, AnUnsentQuickRecordSaysSoAndGoesAtTheNextVisit)
{
    signIn(QStringLiteral("tu@sekolah.id"));
    open();
    EmployeeAttendanceModel row = attendance().employeeAttendances().first();
    // Refuses just the next request. The record is still kept locally, marked "pending".
    server.scriptNext("POST", "/employee-attendance", FakeReply::error(500));
    await(attendance().quickRecordEmployeeAttendanceOutcome(row, QStringLiteral("Sakit")));
    const Rows before = rowsOf("employee_attendances");
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first().value("sync_status").toString(), "pending");
    delete view;
    view = show(new PresensiPegawaiView(*scope));
    // Opening the view again is enough to send the waiting record; its row turns to "synced".
    ASSERT_TRUE(waitUntil([&] { return rowsOf("employee_attendances").first().value("sync_status").toString() == "synced"; }));
    // Two requests in all: the refused one and the one sent again.
    EXPECT_EQ(server.count("POST", "/employee-attendance"), 2);
}
