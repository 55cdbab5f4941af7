/*
 * Drives the student attendance screen with real clicks and key presses against a fake server and
 * a local database, then checks the attendance holder, the stored rows and the requests sent.
 * Apart from the empty case, tests seed both sides first, open the screen and touch the sheet only
 * once a class is selected and loading has ended. Marks run from the sheet to the holder, from
 * there into local rows, and then to the server. Choosing a class, session or day can start
 * another load, so tests wait for loading to end again before they go on.
 */
#include "views/attendance/attendance_fixture.h"

#include "providers/student_provider.h"
#include "widgets/busy_indicator.h"

#include "core/support/async.h"
#include "views/attendance/attendance_sheet_model.h"
#include "views/attendance/presensi_siswa_view.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace velto;
using namespace velto::test;

namespace {

// Builds a student the way the server lists it, with the name under "full_name". The local
// students table filled by the last test holds the name under "name" instead, so the two shapes
// can't be swapped.
QJsonObject student(qint64 id, const QString &name, const QString &nis, qint64 classId)
{
    return QJsonObject{{"id", id}, {"full_name", name}, {"nis", nis}, {"class_id", classId}};
}

class PresensiSiswaTest : public AttendanceViewTest
{
protected:
    // Fills both sides and has to run before open(), which reads the local classes. Names, grades
    // and counts sit in the local rows, while the server's class list carries bare ids. Each class
    // has the same number as id and server_id, so a selected id of 10 means the same class on
    // either side.
    void seedClasses()
    {
        insertRow("academic_classes", {{"id", 10}, {"server_id", 10}, {"name", "X IPA 1"}, {"grade_level", "10"},
                                       {"grade_order", 10}, {"total_students", 3}});
        // The count is 0 although the server lists one student for class 11. The box therefore
        // shows the bare name while the sheet still gets one row after loading.
        insertRow("academic_classes", {{"id", 11}, {"server_id", 11}, {"name", "XI IPS 1"}, {"grade_level", "11"},
                                       {"grade_order", 11}, {"total_students", 0}});
        // Same name as the first, another school year's.
        insertRow("academic_classes", {{"id", 12}, {"server_id", 12}, {"name", "X IPA 1"}, {"grade_level", "12"},
                                       {"grade_order", 12}, {"academic_year", "2025/2026"}});
        server.setRecords("classes", QJsonArray{QJsonObject{{"id", 10}}, QJsonObject{{"id", 11}}, QJsonObject{{"id", 12}}});
        server.setRecords("students", QJsonArray{student(101, "Budi Santoso", "1001", 10),
                                                 student(102, "Citra Lestari", "1002", 10),
                                                 student(103, "Dewi Anggraini", "1003", 10),
                                                 student(201, "Fajar", "2001", 11)});
    }

    // Loads the local classes before building the view, so that it finds something to select. The
    // wait uses EXPECT because the ASSERT macros return without a value and can't stand in a
    // function that returns a pointer. It ends only with a class selected, so a test without
    // classes must show the view itself.
    PresensiSiswaView *open()
    {
        loadLocalAcademicData();
        view = show(new PresensiSiswaView(*scope));
        EXPECT_TRUE(waitUntil([&] { return !attendance().isLoadingStudents() && attendance().selectedClassId(); }));
        spin(30);
        return view;
    }

    QTableView *sheet() { return find<QTableView>("attendanceSheet"); }

    // The circles are painted by the delegate and are not widgets, so the click point is worked
    // out: the status cell's rectangle in viewport coordinates, then the centre of the wanted
    // circle inside it. The event must go to the viewport, which those coordinates belong to. In
    // the tests below 1 marks Sakit, 2 Izin and 3 Alpa.
    void clickCircle(int row, int which)
    {
        QTableView *table = sheet();
        const QRect cell = table->visualRect(table->model()->index(row, AttendanceSheetModel::Status));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          AttendanceSheetDelegate::circleRect(cell, which).center());
    }

    QString text(const char *name) { return find<QLabel>(name)->text(); }

    // The view shown last. The test of the next visit deletes it and stores a new one here, so
    // widget pointers found earlier don't outlive that step.
    PresensiSiswaView *view = nullptr;
};

} // namespace

// Follows one sheet from opening to saving: defaults, a note, marks by mouse and by key, then the
// request and the local rows.
TEST_F(PresensiSiswaTest, MarksNotesAndSaveOnTheFirstClass)
{
    seedClasses();
    open();
    auto *classes = find<QComboBox>("attendanceClass");
    ASSERT_EQ(classes->count(), 3);
    EXPECT_EQ(classes->itemText(0), "X IPA 1 (3 Siswa)");
    EXPECT_EQ(classes->itemText(1), "XI IPS 1"); // no students counted: the bare name
    EXPECT_EQ(classes->currentIndex(), 0);
    // value_or(0) turns a missing selection into an ordinary mismatch, 0 against 10, in place of
    // an exception.
    EXPECT_EQ(attendance().selectedClassId().value_or(0), 10);
    // The test sets no day, so this fixed text relies on the screen starting at 14 December 2026,
    // which is a Monday.
    EXPECT_EQ(find<QPushButton>("attendanceDate")->text(), "Senin, 14 Desember 2026");
    ASSERT_EQ(sheet()->model()->rowCount(), 3);
    // Nobody has been marked yet and all three students count as present: 3 of 3 is 100%.
    EXPECT_EQ(text("attendanceCountHadir"), "3");
    EXPECT_EQ(text("attendancePercentHadir"), "100%");

    // A note typed into the first row survives a status change of another.
    QTableView *table = sheet();
    const QModelIndex notes = table->model()->index(0, AttendanceSheetModel::Notes);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(notes).center());
    // A single click has to open the editor at once, as it is looked up with no wait in between.
    auto *editor = table->findChild<QLineEdit *>("attendanceNotesEditor");
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "Ke dokter");
    // The holder has the note while the editor is still open, without Enter or a change of focus.
    EXPECT_EQ(attendance().studentAttendances().first().notes.value_or(""), "Ke dokter");
    clickCircle(1, 1); // Sakit
    clickCircle(2, 3); // Alpa
    EXPECT_EQ(attendance().studentAttendances().at(1).status, "Sakit");
    // Two of the three rows have been marked otherwise, which leaves 1 of 3 present, shown as 33%.
    EXPECT_EQ(text("attendanceCountHadir"), "1");
    EXPECT_EQ(text("attendancePercentHadir"), "33%");
    EXPECT_EQ(text("attendanceCountSakit"), "1");
    EXPECT_EQ(text("attendanceCountAlpa"), "1");
    EXPECT_EQ(table->model()->index(0, AttendanceSheetModel::Notes).data().toString(), "Ke dokter");

    // The keyboard marks the current row too.
    table->setCurrentIndex(table->model()->index(2, AttendanceSheetModel::Name));
    table->setFocus();
    // Row 2 goes from Alpa to Izin. The current cell is in the name column, so the key acts on the
    // row and doesn't need the status cell to be current.
    QTest::keyClick(table, Qt::Key_I);
    EXPECT_EQ(attendance().studentAttendances().at(2).status, "Izin");
    expectCleanLayout();
    screenshot(QStringLiteral("presensi_siswa_1050.png"));

    QTest::mouseClick(find<QPushButton>("attendanceSave"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Presensi siswa berhasil disimpan ke database!")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
    ASSERT_EQ(server.count("POST", "/student-attendance"), 1);
    const QJsonArray sent = server.requests("POST", "/student-attendance").first().body.toObject().value("attendance").toArray();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(0).toObject().value("notes").toString(), "Ke dokter");
    // The holder's Indonesian status goes out as the server's word: Izin becomes "permitted", and
    // a later test sees Sakit become "sick". The entries are sent in sheet order, so index 2 is
    // the row marked by key.
    EXPECT_EQ(sent.at(2).toObject().value("status").toString(), "permitted");
    EXPECT_EQ(rowsOf("student_attendances").size(), 3);
}

TEST_F(PresensiSiswaTest, ClassSessionAndAllPresentGoToTheHolder)
{
    seedClasses();
    open();
    auto *classes = find<QComboBox>("attendanceClass");
    // The second entry named "X IPA 1" is the other year's class, and says so.
    EXPECT_EQ(classes->itemText(2), QStringLiteral("X IPA 1 \u2013 2025/2026"));
    // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test moves
    // the box and then sends the signal itself.
    classes->setCurrentIndex(2);
    Q_EMIT classes->activated(2);
    EXPECT_EQ(attendance().selectedClassId().value_or(0), 12);
    ASSERT_TRUE(waitUntil([&] { return !attendance().isLoadingStudents(); }));
    // The choice must stay on entry 2 after the load. Matching the class by its name would fall
    // back to entry 0, which carries the same name.
    EXPECT_EQ(classes->currentIndex(), 2);
    screenshot(QStringLiteral("attendance_same_name_classes.png"));
    // The box still stands on entry 2 here, so the class has to come from the index in the signal
    // and not from the box.
    Q_EMIT classes->activated(1);
    ASSERT_TRUE(waitUntil([&] { return !attendance().isLoadingStudents(); }));
    EXPECT_EQ(attendance().selectedClassName(), "XI IPS 1");
    ASSERT_TRUE(waitUntil([&] { return sheet()->model()->rowCount() == 1; }));

    QTest::mouseClick(find<QPushButton>("attendanceSessionPulang"), Qt::LeftButton);
    EXPECT_EQ(attendance().studentSessionType(), "pulang");
    EXPECT_TRUE(find<QPushButton>("attendanceSessionPulang")->property("selected").toBool());
    EXPECT_FALSE(find<QPushButton>("attendanceSessionMasuk")->property("selected").toBool());
    // The row clicked next must belong to the new session's sheet, so any load begun by the change
    // of session has to finish first.
    ASSERT_TRUE(waitUntil([&] { return !attendance().isLoadingStudents(); }));

    clickCircle(0, 2);
    EXPECT_EQ(text("attendanceCountIzin"), "1");
    QTest::mouseClick(find<QPushButton>("attendanceAllPresent"), Qt::LeftButton);
    EXPECT_EQ(text("attendanceCountHadir"), "1");
    EXPECT_EQ(text("attendanceCountIzin"), "0");
}

TEST_F(PresensiSiswaTest, WithoutClassesOrStudentsTheSheetSaysSo)
{
    server.stop();
    // open() isn't used here because its wait needs a selected class, and without seeded classes
    // none appears.
    view = show(new PresensiSiswaView(*scope));
    detach(attendance().fetchStudentAttendances(), "test");
    ASSERT_TRUE(waitUntil([&] { return !attendance().isLoadingStudents(); }));
    spin(50);
    EXPECT_EQ(find<QComboBox>("attendanceClass")->count(), 0);
    EXPECT_FALSE(attendance().selectedClassId().has_value());
    EXPECT_TRUE(find<QWidget>("attendanceEmpty")->isVisible());
    EXPECT_EQ(text("attendanceCountAlpa"), "0");
    // With no students the share is 0 of 0, which must come out as "0%" without a division by
    // zero.
    EXPECT_EQ(text("attendancePercentAlpa"), "0%");
    QTest::mouseClick(find<QPushButton>("attendanceAllPresent"), Qt::LeftButton);
    EXPECT_EQ(text("attendanceCountHadir"), "0");
    expectCleanLayout();
    screenshot(QStringLiteral("presensi_siswa_empty_1050.png"));
}

TEST_F(PresensiSiswaTest, TheDatePickerChangesTheDayOnlyWhenADateIsChosen)
{
    seedClasses();
    open();
    // Adds the counts under the route pattern and under the concrete path, so the comparison below
    // holds whichever of the two the server records.
    const int loadsBefore = server.count("GET", "/classes/{id}/members") + server.count("GET", "/classes/10/members");
    // Opens the picker, moves the calendar to the 11th and leaves by OK or Cancel, so the button
    // is the one difference between the two runs. A failed ASSERT leaves just this lambda, and the
    // test body runs on.
    const auto answerPicker = [this](bool choose) {
        // The click must return with the dialog still open, since the lines that answer it come
        // afterwards. A dialog that blocked the click handler would hang the test here.
        QTest::mouseClick(find<QPushButton>("attendanceDate"), Qt::LeftButton);
        // QPointer turns null when the dialog is deleted, so the last wait can accept a deleted
        // dialog as well as a hidden one.
        QPointer<QWidget> dialog;
        ASSERT_TRUE(waitUntil([&] { return (dialog = qApp->activeModalWidget()) != nullptr; }));
        auto *calendar = dialog->findChild<QCalendarWidget *>("attendanceCalendar");
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
        EXPECT_EQ(calendar->maximumDate(), QDate(2030, 1, 1));
        // Holds for both runs because Cancel leaves the 14th in place. A further run after OK
        // would have to expect the 11th.
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 14));
        calendar->setSelectedDate(QDate(2026, 12, 11));
        QTest::mouseClick(dialog->findChild<QPushButton *>(choose ? "attendanceDateOk" : "attendanceDateCancel"),
                          Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    };
    answerPicker(false);
    ASSERT_TRUE(waitUntil([&] { return !attendance().isLoadingStudents(); }));
    EXPECT_EQ(attendance().studentDate(), QDate(2026, 12, 14));
    // Cancelling must cause no further load of the class members, in addition to leaving the date
    // alone.
    EXPECT_EQ(server.count("GET", "/classes/{id}/members") + server.count("GET", "/classes/10/members"), loadsBefore);

    answerPicker(true);
    EXPECT_TRUE(waitUntil([&] { return attendance().studentDate() == QDate(2026, 12, 11); }));
    ASSERT_TRUE(waitUntil([&] { return !attendance().isLoadingStudents(); }));
    EXPECT_EQ(find<QPushButton>("attendanceDate")->text(), "Jumat, 11 Desember 2026");
}

TEST_F(PresensiSiswaTest, AFailedSaveSaysSo)
{
    seedClasses();
    open();
    // The trigger makes SQLite abort every insert into this one table while the rest of the
    // database keeps working. It is created after open(), so the sheet loads as usual and the save
    // is what fails.
    await(db().execute("CREATE TRIGGER refuse_marks BEFORE INSERT ON student_attendances "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QTest::mouseClick(find<QPushButton>("attendanceSave"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal menyimpan presensi")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    // The local write comes before the request, so when it fails nothing is posted.
    EXPECT_EQ(server.count("POST", "/student-attendance"), 0);
}

// One mark goes through three saves: refused with 422, put off with 503, then delivered by opening
// the screen again. A refusal is a failure to the user, while an unavailable server is a warning,
// because the marks stay queued as "pending".
TEST_F(PresensiSiswaTest, AnUnsentSaveSaysItWaitsAndIsSentAtTheNextVisit)
{
    seedClasses();
    open();
    clickCircle(0, 1); // Sakit
    // Refused in the server's words: red, and the marks stay here.
    server.scriptNext("POST", "/student-attendance", FakeReply::json(422, QJsonObject{{"message", "Tanggal sudah dikunci."}}));
    QTest::mouseClick(find<QPushButton>("attendanceSave"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal menyimpan presensi: Tanggal sudah dikunci. (HTTP 422)")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    EXPECT_TRUE(snackbar()->currentText().contains("tetap tersimpan di komputer ini"));
    // The server hangs: the button shows it is busy, then the clerk hears the marks wait.
    server.scriptNext("POST", "/student-attendance", FakeReply::error(503, "Sedang perawatan."));
    auto *save = find<BusyButton>("attendanceSave");
    QTest::mouseClick(save, Qt::LeftButton);
    // Checked without a wait, so the click itself has to set the busy state before the event loop
    // runs again.
    EXPECT_TRUE(save->isBusy());
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Presensi siswa disimpan di komputer ini, tetapi belum terkirim")));
    EXPECT_FALSE(save->isBusy());
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Warning);
    screenshot(QStringLiteral("presensi_siswa_waiting.png"));
    for (const Row &row : rowsOf("student_attendances"))
        EXPECT_EQ(row.value("sync_status").toString(), "pending");

    // The next visit sends them.
    delete view;
    view = show(new PresensiSiswaView(*scope));
    // The save button isn't pressed again, so opening the view has to start the sending. The check
    // for empty rows is needed because all_of is true for an empty list and would end the wait too
    // early.
    ASSERT_TRUE(waitUntil([&] {
        const Rows rows = rowsOf("student_attendances");
        return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [](const Row &r) {
            return r.value("sync_status").toString() == "synced";
        });
    }));
    // The refused and the put-off attempts were posted to the same path, so the last request is
    // the one to read.
    EXPECT_EQ(server.requests("POST", "/student-attendance").last().body.toObject().value("attendance").toArray().first()
                  .toObject().value("status").toString(),
              "sick");
}

TEST_F(PresensiSiswaTest, AStudentAddedElsewhereShowsInTheSheetAndItsCount)
{
    seedClasses();
    // Registered before the view opens, because the students saved further down go through the
    // provider of this same scope.
    scope->registerHolder<StudentProvider>([] { return std::make_unique<StudentProvider>(); }, {});
    // The local sheet: the server lists no members.
    server.setRecords("students", QJsonArray());
    insertRow("students", {{"server_id", 101}, {"name", "Budi Santoso"}, {"nis", "1001"}, {"class_id", 10},
                           {"class_name", "X IPA 1"}, {"is_active", 1}});
    insertRow("students", {{"server_id", 102}, {"name", "Citra Lestari"}, {"nis", "1002"}, {"class_id", 10},
                           {"class_name", "X IPA 1"}, {"is_active", 1}});
    open();
    ASSERT_EQ(sheet()->model()->rowCount(), 2);
    auto *classes = find<QComboBox>("attendanceClass");
    // The class was seeded with a total of 3, so a label of 2 shows that the count follows the
    // students found and not the seeded number.
    EXPECT_EQ(classes->itemText(0), "X IPA 1 (2 Siswa)");

    // Added in the students tab minutes later, with the server gone, so the
    // sheet stays the local one whatever the order of the reads.
    server.stop();
    StudentModel added;
    added.name = QStringLiteral("Eka Putri");
    added.nis = QStringLiteral("1004");
    added.classId = 10;
    added.className = QStringLiteral("X IPA 1");
    added.isActive = true;
    ASSERT_TRUE(await(scope->get<StudentProvider>().saveStudent(added)));
    // Nothing here asks the sheet to reload; the saved student has to reach it through the
    // holders. The values streamed after the assertion tell whether a load, unsaved marks or the
    // student provider held it up.
    ASSERT_TRUE(waitUntil([&] { return sheet()->model()->rowCount() == 3; }))
        << sheet()->model()->rowCount() << " loading=" << attendance().isLoadingStudents()
        << " unsaved=" << attendance().hasUnsavedMarks() << " students="
        << scope->get<StudentProvider>().isLoading();
    EXPECT_EQ(classes->itemText(0), "X IPA 1 (3 Siswa)");

    // Marks being made are never thrown away by such a reload.
    clickCircle(0, 1);
    added.name = QStringLiteral("Fikri");
    added.nis = QStringLiteral("1005");
    ASSERT_TRUE(await(scope->get<StudentProvider>().saveStudent(added)));
    // Both holders must be idle before the mark is checked. Otherwise the check could pass before
    // a reload had the chance to overwrite it.
    ASSERT_TRUE(waitUntil([&] { return !scope->get<StudentProvider>().isLoading() && !attendance().isLoadingStudents(); }));
    EXPECT_EQ(attendance().studentAttendances().first().status, "Sakit");
}
