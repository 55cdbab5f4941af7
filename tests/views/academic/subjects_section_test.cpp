/*
 * Tests the subjects page and the dialogs opened from it: subject details, the master catalogue,
 * teacher assignments and the distribution overview. The fixture gives the section a small staff
 * list through a callback, while subjects and assignments come from the test server. A typical
 * test finds a row by name, clicks an icon in it, works in the dialog that opens, then checks the
 * request body and the refreshed list. One test builds SubjectDistributionModel directly, without
 * a window.
 */
#include "views/academic/academic_sections_fixture.h"

#include "views/academic/master_catalog_dialog.h"
#include "views/academic/subject_teacher_dialogs.h"
#include "views/academic/subjects_section.h"
#include "views/academic/subjects_table_model.h"
#include "support/geometry_check.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>

using namespace velto;
using namespace velto::test;

namespace {

// An empty server id stands for staff known only on this device.
EmployeeModel teacher(qint64 localId, std::optional<qint64> serverId, const QString &name)
{
    EmployeeModel e;
    e.id = localId;
    e.serverId = serverId;
    e.name = name;
    return e;
}

class SubjectsSectionTest : public AcademicSectionTest
{
protected:
    void SetUp() override
    {
        AcademicSectionTest::SetUp();
        section = show(new SubjectsSection(academic, [this] { return teachers; }));
    }

    QTableView *table() { return find<QTableView>("subjectsTable"); }
    QString cell(int row, int column) { return table()->model()->index(row, column).data().toString(); }
    // Returns -1 when no row has the name, which the deletion test uses to see that a subject is
    // gone. Tests look rows up this way so as not to depend on the table's sort order.
    int rowOf(const QString &name)
    {
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            if (cell(r, SubjectsTableModel::Name) == name)
                return r;
        return -1;
    }
    // The icons are painted, so the position is worked out here. One step is 26 + 6 = 32 px, and
    // the action's number less one gives -32, 0 or +32 px from the centre for the values 0, 1 and
    // 2. The enum's values must therefore follow the icons from left to right, and a new icon size
    // or gap needs a change here too.
    void clickAction(int row, SubjectAction action)
    {
        const QModelIndex index = table()->model()->index(row, SubjectsTableModel::Actions);
        const QRect cellRect = table()->visualRect(index);
        const QPoint centre = cellRect.center();
        // Three icons of 26 px, 6 px apart, centred in the cell.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, centre + QPoint((int(action) - 1) * 32, 0));
    }

    QList<EmployeeModel> teachers{teacher(3, 71, "Sari Wulandari"), teacher(4, std::nullopt, "Guru Baru Lokal")};
    SubjectsSection *section = nullptr;
};

TEST_F(SubjectsSectionTest, TheTableShowsEachSubjectAndAFilterThatMatchesNothingShowsTheEmptyCard)
{
    ASSERT_EQ(table()->model()->rowCount(), 2);
    const int mat = rowOf("Matematika");
    const int seni = rowOf("Seni Budaya");
    EXPECT_EQ(cell(mat, SubjectsTableModel::Code), "MAT");
    EXPECT_EQ(cell(seni, SubjectsTableModel::Code), "-");
    EXPECT_EQ(cell(mat, SubjectsTableModel::Teachers), "Bu Sari");
    EXPECT_EQ(cell(seni, SubjectsTableModel::Teachers), "Belum ditugaskan");
    EXPECT_EQ(find<QLabel>("subjectsCount")->text(), "2 Mapel");
    // Name, category and teachers share the free width as 4 : 2.5 : 3.5.
    const double name = table()->columnWidth(SubjectsTableModel::Name);
    // The name column is the divisor below, so a table that has not been laid out stops the test
    // here. The expected ratios are 0.625 and 0.875; the tolerance of 0.02 leaves room for
    // rounding to whole pixels, about 6 px at a width of 300.
    ASSERT_GT(name, 100);
    EXPECT_NEAR(table()->columnWidth(SubjectsTableModel::Category) / name, 2.5 / 4, 0.02);
    EXPECT_NEAR(table()->columnWidth(SubjectsTableModel::Teachers) / name, 3.5 / 4, 0.02);
    EXPECT_TRUE(layoutProblems(window.get()).isEmpty()) << layoutProblems(window.get()).join("\n").toStdString();
    screenshot("subjects_section.png");

    QTest::keyClicks(find<QLineEdit>("subjectsSearchField"), "fisika");
    EXPECT_EQ(find<QLabel>("subjectsCount")->text(), "0 Mapel");
    auto *empty = find<QWidget>("subjectsEmptyCard");
    EXPECT_TRUE(empty->isVisible());
    // The empty card's button leads to the master catalogue, not to a blank subject form.
    find<QPushButton>("emptyStateAddButton", find<QWidget>("subjectsEmptyCard"))->click();
    EXPECT_NE(dialog("masterCatalogDialog"), nullptr);
}

TEST_F(SubjectsSectionTest, TheSubjectDialogKeepsCategoryAndPlaceAndRefusesABlankName)
{
    // "Sains" is not among the categories the dialog offers, and the place is 2, so a save that
    // fell back to defaults for either would show in the request.
    server.setRecords("subjects", QJsonArray{QJsonObject{{"id", 31}, {"code", "MAT"}, {"name", "Matematika"},
                                                         {"category", "Sains"}, {"order_index", 2}}});
    await(academic.loadAllAcademicData());
    server.clearLog();
    clickAction(0, SubjectAction::Detail);
    QDialog *d = dialog("subjectDialog");
    ASSERT_NE(d, nullptr);
    auto *name = d->findChild<QLineEdit *>("subjectNameField");
    name->setText("   ");
    d->findChild<QPushButton *>("subjectSaveButton")->click();
    // Gives a wrongly accepted save time to close the dialog before its visibility is checked.
    spin(30);
    EXPECT_TRUE(d->isVisible());

    name->setText("  Matematika Wajib ");
    d->findChild<QPlainTextEdit *>("subjectDescriptionField")->setPlainText("Bilangan dan aljabar");
    d->findChild<QPushButton *>("subjectSaveButton")->click();
    ASSERT_TRUE(waitUntil([&] { return server.count("PUT", "/subjects/31") == 1; }));
    const QJsonObject body = server.requests("PUT", "/subjects/31").first().body.toObject();
    EXPECT_EQ(body.value("name").toString(), "Matematika Wajib");
    EXPECT_EQ(body.value("category").toString(), "Sains"); // none of the four, untouched
    // The test never edits the place, yet the request carries it, so saving a new name does not
    // lose the subject's position.
    EXPECT_EQ(body.value("order_index").toInt(), 2);
}

TEST_F(SubjectsSectionTest, DeletingAsksWithoutPromisingWhatDoesNotHappen)
{
    const int seni = rowOf("Seni Budaya");
    clickAction(seni, SubjectAction::Delete);
    // Declining must leave both rows. The question is still recorded, so its wording can be
    // checked before the real deletion.
    ASSERT_TRUE(confirm(false));
    EXPECT_EQ(table()->model()->rowCount(), 2);
    EXPECT_FALSE(lastConfirmation.contains("akan ikut terhapus"));
    EXPECT_TRUE(lastConfirmation.startsWith("Apakah Anda yakin ingin menghapus Seni Budaya dari kurikulum sekolah?"));

    // The reload after the deletion would pull it back from the server.
    server.failNext("GET", "/subjects", 1, 503);
    clickAction(seni, SubjectAction::Delete);
    ASSERT_TRUE(confirm(true));
    // Both conditions are needed: a table that is empty for a moment during a reload also has no
    // such row, but it does not have exactly one left.
    EXPECT_TRUE(waitUntil([&] { return rowOf("Seni Budaya") < 0 && table()->model()->rowCount() == 1; }));
    // A local deletion only.
    EXPECT_EQ(server.count("DELETE", "/subjects/32"), 0);
}

TEST_F(SubjectsSectionTest, TheCatalogueLoadsWhenOpenedAndAdoptsTheTickedItemsInOrder)
{
    server.setRecords("master_subjects",
                      QJsonArray{QJsonObject{{"id", 101}, {"subject_code", "MAT"}, {"subject_name", "Matematika"}},
                                 QJsonObject{{"id", 102}, {"subject_code", "IPA"}, {"subject_name", "Ilmu Pengetahuan Alam"},
                                             {"category_name", "Umum"}},
                                 QJsonObject{{"id", 103}, {"subject_code", "BIG"}, {"subject_name", "Bahasa Inggris"}}});
    find<QPushButton>("subjectsCatalogButton")->click();
    // The cast gives null for a dialog of another class, so the assertion below covers a wrong
    // type as well as a missing dialog. The pointer also follows the dialog's end, which the last
    // check relies on.
    QPointer<MasterCatalogDialog> d = qobject_cast<MasterCatalogDialog *>(dialog("masterCatalogDialog"));
    ASSERT_NE(d, nullptr);
    auto *list = d->findChild<QTableView *>("catalogList");
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 3; }));
    EXPECT_EQ(d->findChild<QLabel *>("catalogTotal")->text(), "Total katalog: 3 mapel");
    auto *model = list->model();
    // MAT is already the school's: no box to tick.
    EXPECT_EQ(model->index(0, MasterCatalogModel::Action).data().toString(), "Sudah di Sekolah");
    EXPECT_FALSE(model->index(0, MasterCatalogModel::Pick).flags().testFlag(Qt::ItemIsUserCheckable));
    auto *bulk = d->findChild<QPushButton *>("catalogAdoptSelectedButton");
    EXPECT_FALSE(bulk->isEnabled());

    // The third item is ticked before the second on purpose. The request must list 103 before 102,
    // the order of ticking, which differs from both the catalogue's order and the order of the
    // ids.
    model->setData(model->index(2, MasterCatalogModel::Pick), Qt::Checked, Qt::CheckStateRole);
    model->setData(model->index(1, MasterCatalogModel::Pick), Qt::Checked, Qt::CheckStateRole);
    // A search hides an item; the selection stays.
    QTest::keyClicks(d->findChild<QLineEdit *>("catalogSearchField"), "inggris");
    EXPECT_EQ(list->model()->rowCount(), 1);
    // The search leaves one row visible, but the button counts and adopts both ticked items.
    EXPECT_EQ(bulk->text(), "Jadikan Mapel Sekolah (2)");
    bulk->click();
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/subjects") == 1; }));
    const QJsonArray ids = server.requests("POST", "/subjects").first().body.toObject().value("subject_ids").toArray();
    EXPECT_EQ(ids, (QJsonArray{103, 102}));
    EXPECT_TRUE(waitUntil([&] { return !d || !d->isVisible(); }));
}

TEST_F(SubjectsSectionTest, TheSubjectTeacherDialogListsAssignsAndRemovesWithoutAsking)
{
    clickAction(rowOf("Matematika"), SubjectAction::AssignTeacher);
    QDialog *d = dialog("subjectTeacherDialog");
    ASSERT_NE(d, nullptr);
    auto *list = d->findChild<QListView *>("assignmentList");
    // The assignments are fetched after the dialog opens, and the list has to be visible before
    // row positions can be used for clicking.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Sari Wulandari");
    EXPECT_EQ(d->findChild<QLabel *>("assignmentCount")->text(), "1 Penugasan");

    auto *assign = d->findChild<QPushButton *>("assignTeacherButton");
    EXPECT_FALSE(assign->isEnabled());
    auto *picker = d->findChild<QComboBox *>("assignTeacherPicker");
    // Staff not on the server yet cannot be named to it.
    EXPECT_EQ(picker->count(), 1);
    choose(picker, "Sari Wulandari");
    EXPECT_TRUE(assign->isEnabled());
    assign->click();
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/subject-teachers") == 1; }));
    const QJsonObject body = server.requests("POST", "/subject-teachers").first().body.toObject();
    // The request names the teacher by server id 71, not by local id 3. No class was chosen, so
    // the key is left out altogether.
    EXPECT_EQ(body.value("teacher_id").toInt(), 71);
    EXPECT_EQ(body.value("subject_id").toInt(), 31);
    EXPECT_FALSE(body.contains("class_id"));
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
    // The picker is cleared after an assignment, so a second click cannot repeat the same one
    // without a new choice.
    EXPECT_EQ(picker->currentIndex(), -1);

    // The remove button of the first row.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // The remove button is painted 26 px in from the right edge of the row. The distance is
    // written out here, so moving the button in the delegate means changing it here as well.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 26, row.center().y()));
    // The first row is the assignment that was there before, id 61, and it is removed without a
    // question.
    ASSERT_TRUE(waitUntil([&] { return server.count("DELETE", "/subject-teachers/61") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
}

TEST_F(SubjectsSectionTest, TheDistributionOverviewLeadsToTheSubjectTeacherDialog)
{
    find<QPushButton>("subjectsDistributionButton")->click();
    QPointer<QDialog> overview = dialog("subjectDistributionDialog");
    ASSERT_NE(overview, nullptr);
    auto *list = overview->findChild<QListView *>("distributionList");
    ASSERT_EQ(list->model()->rowCount(), 2);
    // The order of the two subjects is left open. With exactly two rows, 1 - seni is the other
    // one.
    int seni = list->model()->index(0, 0).data().toString() == "Seni Budaya" ? 0 : 1;
    // This role holds the short text for a subject: its code where it has one, "MAT", and "MP" for
    // the subject without a code.
    EXPECT_EQ(list->model()->index(seni, 0).data(Qt::UserRole + 2).toString(), "MP");
    EXPECT_EQ(list->model()->index(1 - seni, 0).data(Qt::UserRole + 2).toString(), "MAT");
    const QRect row = list->visualRect(list->model()->index(seni, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 26, row.center().y()));
    QDialog *teachersDialog = dialog("subjectTeacherDialog");
    ASSERT_NE(teachersDialog, nullptr);
    // The overview closes when the assignment dialog takes over, so the two do not stay open
    // together.
    EXPECT_TRUE(waitUntil([&] { return !overview || !overview->isVisible(); }));
    EXPECT_EQ(teachersDialog->windowTitle(), "Penugasan Guru: Seni Budaya");
}

TEST(SubjectDistributionModel, ChipsOnlyForTheListedTeachers)
{
    // The first subject has a list of two teachers and also a single name that is already in the
    // list, so it gets two chips and no plain text. The second has only the single name, which
    // becomes plain text. The third has neither, and both roles come back empty.
    SubjectModel listed;
    listed.name = QStringLiteral("Matematika");
    listed.teachers = {QStringLiteral("Bu Sari"), QStringLiteral("Pak Budi")};
    listed.teacherName = QStringLiteral("Bu Sari");
    SubjectModel lone;
    lone.name = QStringLiteral("IPA");
    lone.teacherName = QStringLiteral("Pak Dedi");
    SubjectModel none;
    none.name = QStringLiteral("Seni");
    const SubjectDistributionModel model({listed, lone, none});
    const struct {
        int row;
        QStringList chips;
        QString plain;
    } cases[] = {
        {0, {"Bu Sari", "Pak Budi"}, ""},
        // A name the subject carries alone is text, not a chip.
        {1, {}, "Pak Dedi"},
        {2, {}, ""},
    };
    for (const auto &c : cases) {
        const QModelIndex at = model.index(c.row, 0);
        EXPECT_EQ(at.data(SubjectDistributionModel::TeachersRole).toStringList(), c.chips) << c.row;
        EXPECT_EQ(at.data(SubjectDistributionModel::TeacherNameRole).toString(), c.plain) << c.row;
    }
}

TEST_F(SubjectsSectionTest, AnAssignmentAnsweredWithTheTeachersIdAloneIsNamedFromTheStaffList)
{
    // The record has no teacher name, only teacher_id 71. The dialog must match that against the
    // server ids in the fixture's staff list to find the name. The records are replaced before the
    // dialog opens, since it fetches the assignments on opening.
    server.setRecords("subject_teachers", QJsonArray{QJsonObject{{"id", 62}, {"subject_id", 31}, {"teacher_id", 71}}});
    clickAction(rowOf("Matematika"), SubjectAction::AssignTeacher);
    QDialog *d = dialog("subjectTeacherDialog");
    ASSERT_NE(d, nullptr);
    auto *list = d->findChild<QListView *>("assignmentList");
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Sari Wulandari");
}

} // namespace
