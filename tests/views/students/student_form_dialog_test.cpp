/*
 * Drives the student form through adding, editing, automatic numbering, picking a birth date and a
 * failing save. Each test starts with two classes loaded and the tab open, opens the form through
 * the tab's own entry point and works on its inputs by object name. Results are checked in the
 * student the form builds, in the rows of the local database and in the requests the fake server
 * received. A form that closes has saved; one that could not save stays open with its input.
 */
#include "views/students/students_fixture.h"

#include "support/accessibility.h"
#include "support/geometry_check.h"
#include "views/students/student_form_dialog.h"
#include "widgets/form_fields.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace velto::test {
namespace {

class StudentFormTest : public StudentsTabTest
{
protected:
    // The classes are inserted before loading and the tab opens last, so the form finds them in
    // its class list. Local ids 7 and 8 differ from server ids 70 and 80 so that a test can tell
    // which kind was stored.
    void SetUp() override
    {
        StudentsTabTest::SetUp();
        insertClassRow(7, 70, QStringLiteral("X IPA 1"));
        insertClassRow(8, 80, QStringLiteral("X IPS 1"));
        await(academic().loadAllAcademicData());
        openTab();
    }

    // Without a student the form opens for a new one, with a student for editing. Null is returned
    // after a recorded failure.
    StudentFormDialog *openForm(std::optional<StudentModel> student = std::nullopt)
    {
        TabSiswaView::showStudentDialog(window.get(), *scope, std::move(student));
        StudentFormDialog *form = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (form = visible<StudentFormDialog>("studentFormDialog")) != nullptr; }));
        return form;
    }

    // Text inputs are named "input_" plus the key, so "nis" finds "input_nis". An unknown key
    // gives null.
    QLineEdit *line(StudentFormDialog *form, const char *key)
    {
        return form->findChild<QLineEdit *>(QStringLiteral("input_") + QString::fromLatin1(key));
    }

    QComboBox *choice(StudentFormDialog *form, const char *key)
    {
        return form->findChild<QComboBox *>(QStringLiteral("choice_") + QString::fromLatin1(key));
    }

    // Acts like a user's choice: setCurrentIndex() alone does not send activated().
    void choose(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    // Reads the table itself and not the provider's list, so it shows what was really written.
    Rows studentRows()
    {
        return await(documentsDb().query(QStringLiteral("students")));
    }
};

TEST_F(StudentFormTest, NewStudentThroughTheThreeStepsIsStoredPending)
{
    server.stop(); // saved locally first, whatever the server does
    auto *form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Tambah Siswa Baru");
    EXPECT_EQ(form->findChild<QPushButton *>("studentFormSaveButton")->text(), "Tambah Siswa");
    // The doubled ampersand is how Qt button text shows a plain "&"; a single one would mark a
    // shortcut key.
    EXPECT_EQ(form->findChild<QPushButton *>("studentFormStepTab0")->text(), "1. Data Pokok && Kelas");
    // Defaults: the first class, "L", "Islam", living with the parents, by motorbike.
    EXPECT_EQ(form->classId(), 70);
    EXPECT_EQ(form->className(), "X IPA 1");
    EXPECT_EQ(choice(form, "class")->currentText(), "X IPA 1");
    EXPECT_EQ(choice(form, "gender")->currentData().toString(), "L");
    EXPECT_EQ(choice(form, "religion")->currentText(), "Islam");
    EXPECT_EQ(choice(form, "residence")->currentText(), "Bersama Orang Tua");
    EXPECT_EQ(choice(form, "transport")->currentText(), "Sepeda Motor");
    EXPECT_TRUE(layoutProblems(form).isEmpty()) << layoutProblems(form).join('\n').toStdString();
    for (int step = 0; step < 3; ++step) {
        form->setStep(step);
        EXPECT_TRUE(unnamedControls(form).isEmpty()) << step << unnamedControls(form).join('\n').toStdString();
    }
    form->setStep(0);
    dialogShot(form, QStringLiteral("student_form_step1.png"));

    // A blank name: the message, back to the first step, nothing saved.
    QTest::mouseClick(form->findChild<QPushButton *>("studentFormStepTab2"), Qt::LeftButton);
    EXPECT_EQ(form->step(), 2);
    // Blanks alone count as no name. Saving from step 2 also shows that the form returns to the
    // step holding the name input.
    line(form, "name")->setText(QStringLiteral("   "));
    QTest::mouseClick(form->findChild<QPushButton *>("studentFormSaveButton"), Qt::LeftButton);
    EXPECT_TRUE(waitForSnackbar(QStringLiteral("Nama lengkap siswa wajib diisi")));
    EXPECT_EQ(form->step(), 0);
    EXPECT_TRUE(form->isVisible());
    // Gives a wrongly started write time to land before the table is checked.
    spin(100);
    EXPECT_TRUE(studentRows().isEmpty());

    // The blanks around the name must be gone from the stored row.
    QTest::keyClicks(line(form, "name"), QStringLiteral(" Siti Aminah "));
    line(form, "nisn")->setText(QStringLiteral("0098765432"));
    choose(choice(form, "gender"), 1);
    choose(choice(form, "class"), 1);
    QTest::mouseClick(form->findChild<QPushButton *>("studentFormNextButton"), Qt::LeftButton);
    EXPECT_EQ(form->step(), 1);
    EXPECT_TRUE(form->findChild<QPushButton *>("studentFormBackButton")->isVisible());
    line(form, "motherName")->setText(QStringLiteral("Aminah"));
    // A number without a name does not make the father the parent: parent_name below is still the
    // mother's.
    line(form, "fatherNik")->setText(QStringLiteral("3201000011112222"));
    form->findChild<QPlainTextEdit *>("input_address")->setPlainText(QStringLiteral("Jl. Melati 2\nRT 01"));
    dialogShot(form, QStringLiteral("student_form_step2.png"));
    QTest::mouseClick(form->findChild<QPushButton *>("studentFormNextButton"), Qt::LeftButton);
    EXPECT_EQ(form->step(), 2);
    EXPECT_FALSE(form->findChild<QPushButton *>("studentFormNextButton")->isVisible());
    choose(choice(form, "transport"), 1);
    dialogShot(form, QStringLiteral("student_form_step3.png"));
    QTest::mouseClick(form->findChild<QPushButton *>("studentFormSaveButton"), Qt::LeftButton);
    // The form stays open when a save fails, so once it is gone the row can be read without
    // further waiting.
    ASSERT_TRUE(waitUntil([&] { return !visible<StudentFormDialog>("studentFormDialog"); }));

    const Rows rows = studentRows();
    ASSERT_EQ(rows.size(), 1);
    const Row &r = rows.first();
    EXPECT_EQ(r.value("name").toString(), "Siti Aminah");
    EXPECT_EQ(r.value("gender").toString(), "P");
    // The server id of the chosen class is stored, not its local id 8.
    EXPECT_EQ(r.value("class_id").toLongLong(), 80);
    EXPECT_EQ(r.value("class_name").toString(), "X IPS 1");
    EXPECT_EQ(r.value("parent_name").toString(), "Aminah"); // no father: the mother
    EXPECT_EQ(r.value("address").toString(), "Jl. Melati 2\nRT 01");
    EXPECT_EQ(r.value("transportation").toString(), "Jalan Kaki");
    EXPECT_EQ(r.value("sync_status").toString(), "pending");
    EXPECT_EQ(r.value("is_active").toInt(), 1);
    // Blank optional texts are none; other blanks are empty texts.
    EXPECT_TRUE(r.value("email").isNull());
    EXPECT_TRUE(r.value("nik").isNull());
    EXPECT_TRUE(r.value("kip_number").isNull());
    EXPECT_TRUE(r.value("previous_school").isNull());
    EXPECT_EQ(r.value("phone").toString(), "");
    // Needed beside the line above, because a null value also converts to an empty text.
    EXPECT_FALSE(r.value("phone").isNull());
    // The provider's count follows the write later, so it is polled.
    ASSERT_TRUE(waitUntil([&] { return students().totalCount() == 1; }));
}

// Opens, builds and saves one student per case to show how the class is settled. A stored id is
// kept. Without an id, a known name finds its class, so "X IPS 1" gives 80. An unknown name is
// kept with no id and an empty choice, so that editing does not move the student to another class.
// With neither, the first class, 70, is taken as for a new student.
TEST_F(StudentFormTest, EditKeepsFlagsAndTheClassOfAMissingClassId)
{
    struct Case
    {
        const char *what;
        std::optional<qint64> classId;
        const char *className;
        std::optional<qint64> expectedId;
        const char *expectedName;
        const char *shown;
    };
    const Case cases[] = {
        // A stored local id of a class that also has a server id shows that class and is kept.
        {"local id", 8, "X IPS 1", 8, "X IPS 1", "X IPS 1"},
        {"no id, known name", std::nullopt, "X IPS 1", 80, "X IPS 1", "X IPS 1"},
        {"no id, unknown name", std::nullopt, "Kelas Lama", std::nullopt, "Kelas Lama", ""},
        {"no id, no name", std::nullopt, "", 70, "X IPA 1", "X IPA 1"},
    };
    // Raised before each use, so the four students get 31 to 34 and do not share a server id,
    // although earlier rows stay in the table.
    qint64 serverId = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StudentModel s;
        ++serverId;
        s.id = insertStudentRow({{"name", "Budi"}, {"server_id", serverId}, {"is_alumni", 1}, {"is_active", 0}});
        s.serverId = serverId;
        s.name = QStringLiteral("Budi");
        s.nis = QStringLiteral("260010001");
        // Both flags differ from those of an ordinary active student, so a form that filled in
        // defaults instead of carrying them over would fail.
        s.isAlumni = true;
        s.isActive = false;
        s.classId = c.classId;
        s.className = QString::fromLatin1(c.className);
        // With both parents named, the father becomes parentName.
        s.fatherName = QStringLiteral("Ayah Budi");
        s.motherName = QStringLiteral("Ibu Budi");
        s.religion = QStringLiteral("Kepercayaan"); // not an item: shown and kept
        auto *form = openForm(s);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Edit Data Siswa");
        EXPECT_EQ(choice(form, "class")->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(choice(form, "religion")->currentText(), "Kepercayaan");
        // The inputs without a field open empty.
        EXPECT_TRUE(line(form, "fatherNik")->text().isEmpty());
        const StudentModel built = form->buildStudent();
        EXPECT_EQ(built.classId, c.expectedId);
        EXPECT_EQ(built.className, QString::fromLatin1(c.expectedName));
        EXPECT_EQ(built.parentName, "Ayah Budi");
        EXPECT_EQ(built.religion, "Kepercayaan");
        EXPECT_TRUE(built.isAlumni);
        EXPECT_FALSE(built.isActive);
        EXPECT_EQ(built.serverId, serverId);
        QTest::mouseClick(form->findChild<QPushButton *>("studentFormSaveButton"), Qt::LeftButton);
        // The next round looks up a visible form by the same name and could otherwise get this
        // one.
        ASSERT_TRUE(waitUntil([&] { return !visible<StudentFormDialog>("studentFormDialog"); }));
    }
}

TEST_F(StudentFormTest, AutomaticNumberAndGenderChange)
{
    auto *form = openForm();
    ASSERT_TRUE(form);
    // The sample server's number has eight characters ("yy" + "01" + sequence).
    QTest::mouseClick(form->findChild<QPushButton *>("autoNisButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return line(form, "nis")->text().size() == 8; }));
    const QString male = line(form, "nis")->text();
    // Characters three and four tell the gender: "01" for male and "02" for female, so "26010001"
    // is a boy's number.
    EXPECT_EQ(male.mid(2, 2), "01");
    const auto ask = server.requests("GET", "/students/generate-nis").last();
    EXPECT_EQ(ask.query.value("gender"), "male");
    // The request carries the class's server id, and "male" rather than the form's own "L".
    EXPECT_EQ(ask.query.value("class_id"), "70");

    // A number of eight characters is replaced when the gender changes, which takes a second
    // request.
    choose(choice(form, "gender"), 1);
    ASSERT_TRUE(waitUntil([&] { return line(form, "nis")->text().mid(2, 2) == "02"; }));
    EXPECT_EQ(server.requests("GET", "/students/generate-nis").last().query.value("gender"), "female");

    // A nine-character (locally made) number stays when the gender changes.
    line(form, "nis")->setText(QStringLiteral("260020042"));
    // Counted before the change, so that one more request would show.
    const int asked = server.count("GET", "/students/generate-nis");
    choose(choice(form, "gender"), 0);
    // There is no event to wait for when nothing should happen, so a fixed time is given.
    spin(300);
    EXPECT_EQ(line(form, "nis")->text(), "260020042");
    EXPECT_EQ(server.count("GET", "/students/generate-nis"), asked);
}

TEST_F(StudentFormTest, BirthDatePickerRangeAndPick)
{
    auto *form = openForm();
    ASSERT_TRUE(form);
    QTest::mouseClick(form->findChild<QToolButton *>("birthDateButton"), Qt::LeftButton);
    QCalendarWidget *calendar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (calendar = visible<QCalendarWidget>("birthDateCalendar")) != nullptr; }));
    EXPECT_EQ(calendar->minimumDate(), QDate(1990, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 12, 16));
    // 5475 days are 15 times 365. Leap days are not counted, so the calendar starts on 20 December
    // 2011 and not on the 16th.
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 16).addDays(-5475));
    calendar->setSelectedDate(QDate(2011, 3, 9));
    // Selecting a date in code does not send activated(), which the form takes as the pick.
    Q_EMIT calendar->activated(QDate(2011, 3, 9));
    ASSERT_TRUE(waitUntil([&] { return line(form, "birthDate")->text() == "2011-03-09"; }));
}

// The table is dropped after the form has opened, so that only the save meets the error. The
// message, the kept input and the enabled button together let the user try again.
TEST_F(StudentFormTest, AFailedSaveKeepsTheFormAndItsInput)
{
    auto *form = openForm();
    ASSERT_TRUE(form);
    // A local write that cannot succeed.
    await(documentsDb().execute(QStringLiteral("DROP TABLE students")));
    line(form, "name")->setText(QStringLiteral("Dedi"));
    line(form, "nisn")->setText(QStringLiteral("0011"));
    QTest::mouseClick(form->findChild<QPushButton *>("studentFormSaveButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal menyimpan")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(line(form, "name")->text(), "Dedi");
    EXPECT_EQ(line(form, "nisn")->text(), "0011");
    EXPECT_TRUE(form->findChild<QPushButton *>("studentFormSaveButton")->isEnabled());
}

} // namespace
} // namespace velto::test
