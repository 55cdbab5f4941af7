// Each dialog of the academic screens against a server that refuses (422
// with its reason) and then against no server at all: the dialog stays
// open with what was typed, its red line names the reason, and nothing is
// written here.

#include "views/academic/academic_sections_fixture.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "views/academic/class_dialog.h"
#include "views/academic/lesson_dialog.h"
#include "views/academic/master_catalog_dialog.h"
#include "views/academic/schedules_section.h"
#include "views/academic/subject_teacher_dialogs.h"
#include "views/academic/subjects_section.h"
#include "views/academic/subjects_table_model.h"
#include "views/home/year_dialogs.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTableView>

#include <functional>

using namespace velto;
using namespace velto::test;

namespace {

// The local and the server id are separate arguments so that a test can make them differ, which
// exposes code that sends the wrong one.
EmployeeModel teacher(qint64 localId, qint64 serverId, const QString &name)
{
    EmployeeModel e;
    e.id = localId;
    e.serverId = serverId;
    e.name = name;
    return e;
}

// One row of the table that drives the first test: how to reach a dialog, which widgets to use and
// what to expect. A new dialog is covered by adding a row in families().
struct Family
{
    const char *name;
    // Opens the dialog through the screen that offers it and fills it in.
    std::function<QDialog *()> open;
    QString saveButton;
    QString errorLine;
    // The method and path name the route whose next request is refused; "{id}" stands for the
    // record's id, so an edit needs no fixed number here.
    QString method;
    QString path;
    QString table; // the local rows a failed save must leave alone
    // The middle of the error text: "menyimpan jadwal" is expected as "Gagal menyimpan jadwal: "
    // followed by the reason.
    QString action;
    QMap<QString, QString> typed; // line edit -> the text the clerk typed
};

class DialogFailuresTest : public AcademicSectionTest
{
protected:
    Rows rowsOf(const QString &table)
    {
        // An empty table name gives no rows, so a comparison before and after then holds
        // trivially.
        if (table.isEmpty())
            return {};
        Database *db = await(LocalDatabase::database());
        QueryOptions byId;
        // A fixed order lets two readings be compared as whole lists.
        byId.orderBy = QStringLiteral("id ASC");
        return await(db->query(table, byId));
    }

    QDialog *opened(QDialog *d)
    {
        // open() returns at once, unlike exec(), so the test keeps control; the short spin lets
        // the dialog show and start its work.
        d->open();
        spin(30);
        return d;
    }

    QDialog *typeInto(QDialog *d, const QMap<QString, QString> &typed)
    {
        // A dialog that never opened is passed on as nullptr, and the test's own assertion reports
        // it.
        if (!d)
            return nullptr;
        for (auto it = typed.begin(); it != typed.end(); ++it) {
            auto *field = d->findChild<QLineEdit *>(it.key());
            // ASSERT cannot be used in a function that returns a value, so a missing field is
            // recorded as a failure and then skipped.
            EXPECT_NE(field, nullptr) << it.key().toStdString();
            if (field)
                field->setText(it.value());
        }
        return d;
    }

    // Set only by the rows that open their dialog through a whole section. The test deletes it at
    // the end of each round; for the other rows it stays null and the delete does nothing.
    QWidget *section = nullptr;
    // Server id 71 is the teacher_id of the seeded assignment 61, while the local id is 3.
    QList<EmployeeModel> teachers{teacher(3, 71, "Sari Wulandari")};

    // Building the list opens nothing: each lambda runs only when the test calls open, so a dialog
    // sees the data loaded for its own round. The lambdas capture this and must not outlive the
    // fixture.
    std::vector<Family> families()
    {
        std::vector<Family> all;
        all.push_back({"rombel", [this] {
                           return opened(new ClassDialog(academic, std::nullopt, teachers, window.get()));
                       },
                       "classSaveButton", "classError", "POST", "/classes", tables::academicClasses,
                       "menyimpan rombel", {{"classNameField", "7Z"}, {"classCapacityField", "28"}}});
        all.push_back({"ubah rombel", [this] {
                           // The class is picked when the lambda runs, after the round's reload.
                           // Passing a class instead of nullopt makes this an edit, hence PUT.
                           return opened(new ClassDialog(academic, academic.classes().first(), teachers, window.get()));
                       },
                       "classSaveButton", "classError", "PUT", "/classes/{id}", tables::academicClasses,
                       "menyimpan rombel", {{"classNameField", "VII A Baru"}, {"classCapacityField", "30"}}});
        all.push_back({"jadwal", [this] {
                           timetable_board::Filter board;
                           // Category 42 is the seeded active schedule, "Jadwal Reguler".
                           board.categoryId = 42;
                           return opened(new LessonDialog(academic, std::nullopt, board, window.get()));
                       },
                       "lessonSaveButton", "lessonError", "POST", "/schedules", tables::schedules, "menyimpan jadwal",
                       {{"lessonStartField", "09:15"}, {"lessonEndField", "09:55"}, {"lessonNotesField", "Lab IPA"}}});
        all.push_back({"mata pelajaran", [this] {
                           auto *subjects = show(new SubjectsSection(academic, [this] { return teachers; }));
                           section = subjects;
                           auto *table = find<QTableView>("subjectsTable");
                           const QRect cell = table->visualRect(table->model()->index(0, SubjectsTableModel::Actions));
                           // The action buttons lie 32 pixels apart around the cell's centre, and
                           // the enum value picks one: value 0 gives an offset of -32, value 1
                           // gives 0 and value 2 gives +32. A change to the button spacing or the
                           // enum order must be matched here.
                           QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                             cell.center() + QPoint((int(SubjectAction::Detail) - 1) * 32, 0));
                           return dialog("subjectDialog");
                       },
                       "subjectSaveButton", "subjectError", "PUT", "/subjects/{id}", tables::subjects,
                       "menyimpan mata pelajaran", {{"subjectNameField", "Matematika Lanjut"}}});
        all.push_back({"kategori jadwal", [this] {
                           // The dialog is reached through the section's own buttons, so the
                           // sub-tab must be chosen before its add button is clicked.
                           section = show(new SchedulesSection(academic));
                           find<QPushButton>("subTab_categories")->click();
                           find<QPushButton>("categoriesAddButton")->click();
                           return dialog("categoryDialog");
                       },
                       "categorySaveButton", "categoryError", "POST", "/schedule-categories",
                       tables::scheduleCategories, "menyimpan kategori jadwal", {{"categoryNameField", "Jadwal Ujian"}}});
        all.push_back({"slot jam", [this] {
                           section = show(new SchedulesSection(academic));
                           // On this sub-tab the add button of the schedules opens the dialog for
                           // a period.
                           find<QPushButton>("subTab_periods")->click();
                           find<QPushButton>("schedulesAddButton")->click();
                           return dialog("periodDialog");
                       },
                       "periodSaveButton", "periodError", "POST", "/schedule-periods", tables::schedulePeriods,
                       "menyimpan slot jam pelajaran", {{"periodStartField", "10:05"}, {"periodEndField", "10:45"}}});
        all.push_back({"tahun ajaran", [this] {
                           return opened(new SchoolYearDialog(academic, std::nullopt, window.get()));
                       },
                       "yearSaveButton", "yearError", "POST", "/academic-years", tables::academicYears,
                       "menyimpan tahun ajaran", {{"yearNameField", "2027/2028"}}});
        all.push_back({"semester", [this] {
                           AcademicYearPeriodModel period;
                           period.semester = 1;
                           return opened(new SemesterDialog(academic, period, 1, window.get()));
                       },
                       "semesterSaveButton", "semesterError", "POST", "/academic-years/{id}/periods",
                       tables::schoolYearPeriods, "menyimpan semester", {{"semesterLabelField", "Semester Ganjil"}}});
        return all;
    }
};

// Each round opens one dialog, saves it against a refusal and then against a dead address, and
// compares input and local rows after both. EXPECT lets a round go on after a mismatch, while a
// failed ASSERT ends the whole test, leaving later rows untried.
TEST_F(DialogFailuresTest, ARefusedOrUnsentSaveKeepsTheDialogOpenWithItsInputAndTheReason)
{
    for (const Family &family : families()) {
        SCOPED_TRACE(family.name);
        // The previous round left the program pointing at a dead address, so the live server is
        // set again before the reload.
        useServer(server.baseUrl());
        await(academic.loadAllAcademicData());
        // QPointer becomes null if the dialog is deleted, so a dialog that closed and destroyed
        // itself does not leave a dangling pointer.
        QPointer<QDialog> d = typeInto(family.open(), family.typed);
        ASSERT_NE(d, nullptr);
        // Taken after the reload and after the dialog has opened, so the later comparisons concern
        // the saves and not the loading.
        const Rows before = rowsOf(family.table);

        // Refused: the server's words and status.
        server.scriptNext(family.method, family.path, FakeReply::error(422, "Nama sudah dipakai."));
        d->findChild<QPushButton *>(family.saveButton)->click();
        auto *line = d->findChild<QLabel *>(family.errorLine);
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }));
        // For the first row this reads "Gagal menyimpan rombel: Nama sudah dipakai. (HTTP 422)":
        // the action, the server's message and the status.
        EXPECT_EQ(line->text(), "Gagal " + family.action + ": Nama sudah dipakai. (HTTP 422)");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(line->property("role").toString(), "fieldError");
        for (auto it = family.typed.begin(); it != family.typed.end(); ++it)
            EXPECT_EQ(d->findChild<QLineEdit *>(it.key())->text(), it.value()) << it.key().toStdString();
        EXPECT_EQ(rowsOf(family.table), before);
        // The button must be usable again after a refusal, and the second half of the round relies
        // on it by clicking it once more.
        EXPECT_TRUE(d->findChild<QPushButton *>(family.saveButton)->isEnabled());
        // Pictures are saved only when the variable names a folder; the file takes the save
        // button's name, as in "refused_lessonSaveButton.png".
        if (const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            spin(50);
            d->grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("refused_%1.png").arg(family.saveButton)));
        }

        // No server at all.
        useServer(deadServer()); // no server answers there
        d->findChild<QPushButton *>(family.saveButton)->click();
        // The line may still be visible from the refusal, so waiting for visibility alone could
        // succeed on the old text. The wait therefore looks for the new wording too.
        ASSERT_TRUE(waitUntil([&] { return line->isVisible() && line->text().contains("tidak dapat dijangkau"); }))
            << line->text().toStdString();
        EXPECT_EQ(line->text(), "Gagal " + family.action + ": server tidak dapat dijangkau.");
        EXPECT_TRUE(d->isVisible());
        for (auto it = family.typed.begin(); it != family.typed.end(); ++it)
            EXPECT_EQ(d->findChild<QLineEdit *>(it.key())->text(), it.value()) << it.key().toStdString();
        EXPECT_EQ(rowsOf(family.table), before);
        if (d)
            d->reject();
        // The section must go before the next round: two rows show a SchedulesSection, and a
        // lookup by name could otherwise find a button of the old one.
        delete section;
        section = nullptr;
        spin(30);
    }
}

TEST_F(DialogFailuresTest, AFailedAdoptionKeepsTheCatalogueOpenAndNamesWhatFailed)
{
    server.setRecords("master_subjects",
                      QJsonArray{QJsonObject{{"id", 102}, {"subject_code", "IPA"}, {"subject_name", "Ilmu Pengetahuan Alam"}},
                                 QJsonObject{{"id", 103}, {"subject_code", "BIG"}, {"subject_name", "Bahasa Inggris"}}});
    QPointer<MasterCatalogDialog> d = new MasterCatalogDialog(academic, window.get());
    d->open();
    auto *list = d->findChild<QTableView *>("catalogList");
    // The catalogue is read after the dialog opens, so the rows must have arrived before one can
    // be ticked.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
    auto *model = list->model();
    // Row 1 is "Bahasa Inggris", the subject the error must name; row 0 stays unticked for the
    // single adoption below.
    model->setData(model->index(1, MasterCatalogModel::Pick), Qt::Checked, Qt::CheckStateRole);
    const Rows before = rowsOf(tables::subjects);

    server.scriptNext("POST", "/subjects", FakeReply::error(422, "Kuota mapel penuh."));
    d->findChild<QPushButton *>("catalogAdoptSelectedButton")->click();
    auto *line = d->findChild<QLabel *>("catalogError");
    ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->text(), "Gagal mengadopsi Bahasa Inggris: Kuota mapel penuh. (HTTP 422)");
    EXPECT_TRUE(d->isVisible());
    // The count of 1 in the caption shows that the tick survived the failure, so the user can
    // simply try again.
    EXPECT_EQ(d->findChild<QPushButton *>("catalogAdoptSelectedButton")->text(), "Jadikan Mapel Sekolah (1)");
    EXPECT_EQ(rowsOf(tables::subjects), before);

    // A single adoption out of reach names its subject too.
    useServer(deadServer()); // no server answers there
    const QRect cell = list->visualRect(model->index(0, MasterCatalogModel::Action));
    // The point comes from the delegate's own button rectangle, so the click follows the button if
    // its place in the cell changes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, MasterCatalogDelegate::adoptButtonRect(cell).center());
    // The earlier failure is still on the line, so the wait is for the other subject's name and
    // not for visibility.
    ASSERT_TRUE(waitUntil([&] { return line->text().startsWith("Gagal mengadopsi Ilmu Pengetahuan Alam"); }))
        << line->text().toStdString();
    EXPECT_TRUE(line->text().endsWith("server tidak dapat dijangkau."));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(rowsOf(tables::subjects), before);
}

// With no server the catalogue says so instead of "no subject matches", and
// "Coba lagi" with the server back shows its rows.
TEST_F(DialogFailuresTest, TheCatalogueSaysItsReadFailedAndReadsAgain)
{
    server.setRecords("master_subjects",
                      QJsonArray{QJsonObject{{"id", 102}, {"subject_code", "IPA"}, {"subject_name", "Ilmu Pengetahuan Alam"}},
                                 QJsonObject{{"id", 103}, {"subject_code", "BIG"}, {"subject_name", "Bahasa Inggris"}}});
    // The dead address is set before the dialog opens, because the dialog's first read is the one
    // that has to fail.
    useServer(deadServer());
    QPointer<MasterCatalogDialog> d = new MasterCatalogDialog(academic, window.get());
    d->open();
    auto *failed = d->findChild<QWidget *>("readFailedPage");
    ASSERT_TRUE(failed);
    ASSERT_TRUE(waitUntil([&] { return failed->isVisible(); }));
    EXPECT_EQ(d->findChild<QLabel *>("readFailedMessage")->text(),
              "Gagal memuat katalog mapel: server tidak dapat dijangkau.");
    // A total would suggest a catalogue that was read, so it must stay hidden beside the failure
    // page.
    EXPECT_FALSE(d->findChild<QLabel *>("catalogTotal")->isVisible());

    // The address has to be live again before the retry button is clicked, or the second read
    // would fail like the first.
    useServer(server.baseUrl());
    d->findChild<QPushButton *>("readRetryButton")->click();
    auto *list = d->findChild<QTableView *>("catalogList");
    // Both conditions are needed: the rows must be loaded and the list must have replaced the
    // failure page.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 2; }));
    EXPECT_FALSE(failed->isVisible());
    EXPECT_EQ(d->findChild<QLabel *>("catalogTotal")->text(), "Total katalog: 2 mapel");
    d->reject();
}

TEST_F(DialogFailuresTest, AFailedAssignmentKeepsThePicksAndSaysWhy)
{
    const SubjectModel math = academic.subjects().first();
    QPointer<SubjectTeacherDialog> d = new SubjectTeacherDialog(academic, math, teachers, window.get());
    d->open();
    auto *list = d->findChild<QListView *>("assignmentList");
    // The list is shown once the dialog has its assignments, so the pickers are used only after
    // that.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    // Counted on the server, where a successful assignment would add a record; the last check
    // compares against it.
    const int assigned = server.records("subject_teachers").size();
    choose(d->findChild<QComboBox *>("assignTeacherPicker"), "Sari Wulandari");
    // The seeded assignment is for "VII A", so this asks for a pair of teacher and class that does
    // not exist yet.
    choose(d->findChild<QComboBox *>("assignClassPicker"), "VII B");

    server.scriptNext("POST", "/subject-teachers", FakeReply::error(422, "Guru sudah mengampu mapel ini."));
    d->findChild<QPushButton *>("assignTeacherButton")->click();
    auto *line = d->findChild<QLabel *>("assignError");
    ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->text(), "Gagal menugaskan guru: Guru sudah mengampu mapel ini. (HTTP 422)");
    // Both pickers must keep their choice, since the second attempt below sends it again without
    // choosing anew.
    EXPECT_EQ(d->findChild<QComboBox *>("assignTeacherPicker")->currentText(), "Sari Wulandari");
    EXPECT_EQ(d->findChild<QComboBox *>("assignClassPicker")->currentText(), "VII B");

    useServer(deadServer()); // no server answers there
    d->findChild<QPushButton *>("assignTeacherButton")->click();
    // Waiting for the exact text tells this failure from the refusal that is already on the line.
    ASSERT_TRUE(waitUntil([&] { return line->text() == "Gagal menugaskan guru: server tidak dapat dijangkau."; }))
        << line->text().toStdString();
    EXPECT_EQ(d->findChild<QComboBox *>("assignTeacherPicker")->currentText(), "Sari Wulandari");
    EXPECT_EQ(server.records("subject_teachers").size(), assigned);
}

// A save without a connection could be mistaken for a subject that has no teacher assigned. The
// dialog is therefore opened and filled while the server is up, and the address goes dead only
// before the save.
TEST_F(DialogFailuresTest, OfflineTheLessonDialogBlamesTheServerNotAMissingTeacher)
{
    timetable_board::Filter board;
    board.categoryId = 42;
    QPointer<LessonDialog> d = new LessonDialog(academic, std::nullopt, board, window.get());
    d->open();
    // The entry joins the subject's name with the teacher listed in seeded subject 31, so a change
    // to either in the fixture breaks this choice.
    choose(d->findChild<QComboBox *>("lessonSubjectPicker"), "Matematika - Bu Sari");
    useServer(deadServer()); // no server answers there
    d->findChild<QPushButton *>("lessonSaveButton")->click();
    auto *line = d->findChild<QLabel *>("lessonError");
    ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->text(), "Gagal menyimpan jadwal: server tidak dapat dijangkau.");
    // "guru pengampu" belongs to the complaint about a missing teacher, which would send the user
    // after the wrong problem.
    EXPECT_FALSE(line->text().contains("guru pengampu"));
}

} // namespace
