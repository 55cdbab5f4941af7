/*
 * Drives the students tab in its window by clicks and keys, then compares labels, table cells,
 * provider state, stored rows and the requests the fake server recorded. The fixture tests write
 * their rows first and open the tab afterwards, because the figures they compare come from those
 * rows. Loading, exporting and deleting are asynchronous, so the tests wait for the state a click
 * or key should lead to before they compare values. The expected texts are the Indonesian ones
 * shown on screen, so a change of wording in the tab has to be matched here.
 */
#include "views/students/students_fixture.h"

#include "providers/attendance_provider.h"
#include "support/accessibility.h"
#include "support/geometry_check.h"
#include "views/students/student_table_model.h"
#include "widgets/confirmation_dialog.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include "support/find_child.h"

namespace velto::test {
namespace {

class TabSiswaViewTest : public StudentsTabTest
{
protected:
    // The tests rely on these figures: students 00 to 39 are in X IPA 1 and 40 to 59 in X IPS 1,
    // each third one from 00 on is P, and only 00 has an email. Numbers are padded with zeros, so
    // sorting the names as text keeps the order of insertion. Call it before openTab().
    void seedRegister()
    {
        insertClassRow(7, 7, QStringLiteral("X IPA 1"));
        insertClassRow(8, 8, QStringLiteral("X IPS 1"));
        for (int i = 0; i < 60; ++i)
            insertStudentRow({{"name", QStringLiteral("Siswa %1").arg(i, 2, 10, QLatin1Char('0'))},
                              {"nis", QStringLiteral("2601%1").arg(i, 4, 10, QLatin1Char('0'))},
                              {"nisn", QStringLiteral("00%1").arg(i, 8, 10, QLatin1Char('0'))},
                              {"gender", i % 3 ? "L" : "P"},
                              {"class_name", i < 40 ? "X IPA 1" : "X IPS 1"},
                              {"email", i == 0 ? QVariant("siswa0@sekolah.id") : QVariant()}});
        // Loads after the rows are in; a load made earlier would not have read them.
        await(academic().loadAllAcademicData());
    }

    // Reads through the model and turns the value into text whatever its type, so a row number
    // compares as "51". Passing SecondLineRole reads the lower line of a two-line cell.
    QString cell(int row, int column, int role = Qt::DisplayRole)
    {
        return table()->model()->index(row, column).data(role).toString();
    }
};

TEST(StudentInitials, FromTheFirstTwoWords)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "??"}, {"   ", "??"}, {"a", "A"}, {"budi", "BU"}, {"  siti   aminah  ", "SA"}, {"Ahmad Fauzi Ramadhan", "AF"},
    };
    for (const auto &[name, initials] : cases)
        EXPECT_EQ(TabSiswaView::_getInitials(QString::fromUtf8(name)), initials) << name;
}

TEST_F(TabSiswaViewTest, RegisterShowsThePageCardsAndPager)
{
    seedRegister();
    openTab();
    // Asserted because the cell checks below need rows to read. 60 students at 50 per page fill
    // the first page.
    ASSERT_EQ(table()->model()->rowCount(), 50);
    EXPECT_EQ(find<QLabel>("totalStudentsCardValue")->text(), "60");
    EXPECT_EQ(find<QLabel>("classCountCardValue")->text(), "2");
    // 60 students over 2 classes make 30.0; the cards count the whole register, not the 50 rows of
    // the page.
    EXPECT_EQ(find<QLabel>("averageCardValue")->text(), "30.0");
    EXPECT_EQ(find<QLabel>("studentsFooter")->text(), "Menampilkan 50 dari 60 peserta didik (50 per halaman)");
    EXPECT_EQ(find<QLabel>("studentsPageLabel")->text(), "Halaman 1 dari 2");
    EXPECT_FALSE(find<QToolButton>("studentsPreviousButton")->isEnabled());
    EXPECT_EQ(cell(0, StudentTableModel::Student), "Siswa 00");
    EXPECT_EQ(cell(0, StudentTableModel::Student, StudentTableModel::SecondLineRole), "siswa0@sekolah.id");
    EXPECT_EQ(cell(1, StudentTableModel::Student, StudentTableModel::SecondLineRole), "Tanpa email");
    EXPECT_EQ(cell(0, StudentTableModel::Numbers, StudentTableModel::SecondLineRole), "NISN: 0000000000");
    // 0 % 3 is 0, so student 00 was stored as P; 1 % 3 is 1, so student 01 was stored as L.
    EXPECT_EQ(cell(0, StudentTableModel::Gender), "Perempuan");
    EXPECT_EQ(cell(1, StudentTableModel::Gender), "Laki-laki");
    EXPECT_EQ(cell(0, StudentTableModel::Status), "Aktif");
    // Both helpers return a list of findings, empty when there are none. The joined list is
    // printed on failure, so the message says what to look at.
    EXPECT_TRUE(layoutProblems(window.get()).isEmpty()) << layoutProblems(window.get()).join('\n').toStdString();
    EXPECT_TRUE(unnamedControls(window.get()).isEmpty()) << unnamedControls(window.get()).join('\n').toStdString();
    screenshot(QStringLiteral("students_register.png"));
    window->resize(1920, 1080);
    // Gives the new size time to be laid out before it is measured.
    spin(50);
    EXPECT_TRUE(layoutProblems(window.get()).isEmpty()) << layoutProblems(window.get()).join('\n').toStdString();
    window->resize(1050, 700);

    QTest::mouseClick(find<QToolButton>("studentsNextButton"), Qt::LeftButton);
    // Waits for the page number and the rows together, as the one may change before the other. 60
    // - 50 leaves 10 rows, and the numbering goes on at 51.
    ASSERT_TRUE(waitUntil([&] { return students().currentPage() == 2 && table()->model()->rowCount() == 10; }));
    EXPECT_EQ(cell(0, StudentTableModel::No), "51");
    EXPECT_EQ(find<QLabel>("studentsPageLabel")->text(), "Halaman 2 dari 2");
    EXPECT_FALSE(find<QToolButton>("studentsNextButton")->isEnabled());
    EXPECT_TRUE(find<QToolButton>("studentsPreviousButton")->isEnabled());
}

TEST_F(TabSiswaViewTest, TypingFiltersWithoutLosingFocusAndTheClearIconResets)
{
    seedRegister();
    openTab();
    // Starts from page 2, since a return to page 1 could not be seen from page 1.
    QTest::mouseClick(find<QToolButton>("studentsNextButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return students().currentPage() == 2; }));

    auto *search = find<QLineEdit>("studentSearchField");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("siswa 5"));
    // Siswa 50 to Siswa 59 match when case is ignored, which makes 10. "Siswa 05" does not match,
    // because a 0 follows the space.
    ASSERT_TRUE(waitUntil([&] { return !students().isLoading() && students().totalCount() == 10; }));
    EXPECT_EQ(students().currentPage(), 1);
    EXPECT_EQ(students().searchQuery(), "siswa 5");
    EXPECT_TRUE(search->hasFocus());
    // The cursor stands after all 7 typed characters; refilling or replacing the field while it
    // filters would move the cursor or lose the focus.
    EXPECT_EQ(search->cursorPosition(), 7);
    EXPECT_EQ(table()->model()->rowCount(), 10);

    // The class filter follows the register and returns to page 1.
    auto *classes = find<QComboBox>("studentClassFilter");
    // One entry ahead of the two classes makes 3, so index 2 is X IPS 1.
    ASSERT_EQ(classes->count(), 3);
    classes->setCurrentIndex(2);
    // QComboBox emits activated() for a choice made by the user and not for setCurrentIndex(), so
    // it is emitted here by hand.
    Q_EMIT classes->activated(2);
    // Looks at the filter because the count cannot tell: it is 10 before and after.
    ASSERT_TRUE(waitUntil([&] { return !students().isLoading() && students().classFilter() == "X IPS 1"; }));
    EXPECT_EQ(students().totalCount(), 10); // Siswa 50..59 are all in X IPS 1

    // The clear icon empties the field and the search.
    QToolButton *clear = nullptr;
    // Qt makes the clear icon itself, as a QToolButton inside the line edit, so it is found by
    // type and visibility.
    for (QToolButton *b : search->findChildren<QToolButton *>())
        if (b->isVisible())
            clear = b;
    ASSERT_TRUE(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !students().isLoading() && students().searchQuery().isEmpty(); }));
    // The class filter outlives the cleared search: 60 students less the 40 of X IPA 1 leave 20.
    EXPECT_EQ(students().totalCount(), 20);
}

TEST_F(TabSiswaViewTest, DetailDialogAndDeletion)
{
    // The fields left out, such as nisn, are the ones the dialog has to fill with "-" or a default
    // text. The id is kept for the query at the end.
    const qint64 id = insertStudentRow({{"name", "Rina Marlina"},
                                        {"nis", "260020001"},
                                        {"gender", "P"},
                                        {"birth_place", "Garut"},
                                        {"parent_name", "Ujang"},
                                        {"is_active", 0}});
    openTab();
    ASSERT_EQ(table()->model()->rowCount(), 1);
    table()->setFocus();
    // The Return and Delete keys act on the current row, so one has to be set first.
    table()->setCurrentIndex(table()->model()->index(0, 0));
    QTest::keyClick(table(), Qt::Key_Return);
    QDialog *detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (detail = visible<QDialog>("studentDetailDialog")) != nullptr; }));
    EXPECT_EQ(detail->findChild<QLabel *>("studentDetailNumbers")->text(), QStringLiteral("NIS: 260020001 \u2022 NISN: -"));
    QStringList values;
    for (int i = 0; i < 12; ++i)
        values << detail->findChild<QLabel *>(QStringLiteral("detailValue_%1").arg(i))->text();
    // Joining the values checks their order and content in one comparison. A birth place without a
    // date gives "Garut, -", and is_active 0 gives the closing "Non-Aktif".
    EXPECT_EQ(values.join('|'),
              "-|Belum diatur|Perempuan|Garut, -|Islam|-|Ujang|-|-|-|-|Non-Aktif");
    dialogShot(detail, QStringLiteral("students_detail.png"));
    QTest::mouseClick(detail->findChild<QPushButton *>("studentDetailCloseButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !visible<QDialog>("studentDetailDialog"); }));

    // Delete asks first; "Batal" keeps the student.
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Delete);
    ConfirmationDialog *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = window->findChild<ConfirmationDialog *>()) && confirm->isVisible(); }));
    EXPECT_EQ(velto::test::child<QLabel>(confirm, "confirmationMessage")->text(), "Apakah Anda yakin ingin menghapus data siswa Rina Marlina?");
    QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationCancel"), Qt::LeftButton);
    // After a cancel there is no new state to wait for, so the pause gives an unwanted deletion
    // time to show in the count.
    spin(200);
    EXPECT_EQ(students().totalCount(), 1);

    QTest::keyClick(table(), Qt::Key_Delete);
    // The cancelled dialog may still be a child of the window and findChild() could return it, so
    // this goes through them all and takes the visible one.
    ASSERT_TRUE(waitUntil([&] {
        for (auto *c : window->findChildren<ConfirmationDialog *>())
            if (c->isVisible())
                return (confirm = c) != nullptr;
        return false;
    }));
    QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationConfirm"), Qt::LeftButton);
    // Deletion is local: the message says what holds.
    ASSERT_TRUE(waitForSnackbar(
        QStringLiteral("Data siswa Rina Marlina dihapus dari komputer ini (data ini belum pernah terkirim ke server).")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
    EXPECT_EQ(students().totalCount(), 0);
    EXPECT_FALSE(find<QLabel>("studentsEmptyLabel")->isHidden());
    // Asks the database itself, since the provider's count does not prove that the row is gone.
    QueryOptions byId;
    byId.where = QStringLiteral("id = ?");
    byId.whereArgs = {id};
    EXPECT_TRUE(await(documentsDb().query(QStringLiteral("students"), byId)).isEmpty());
}

TEST_F(TabSiswaViewTest, ExportOffersTheFileAndOpensItOnlyWhenAsked)
{
    insertStudentRow({{"name", "Ani"}, {"class_name", "X IPA 1"}});
    openTab();
    QTest::mouseClick(find<QPushButton>("exportExcelButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Data siswa berhasil diekspor (XLSX): ")));
    EXPECT_EQ(snackbar()->currentDurationMs(), Snackbar::UntilDismissed);
    // Takes all that follows the first "): ", so "... (XLSX): /a/b.xlsx" gives "/a/b.xlsx".
    const QString path = snackbar()->currentText().section(QStringLiteral("): "), 1);
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // The name carries the class choice and a time stamp, so this match needs the tests to run on
    // a fixed clock.
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("data-siswa-Semua-Kelas-2026-12-16_090000"));
    EXPECT_TRUE(launcher.calls.isEmpty());
    QTest::mouseClick(velto::test::child<QPushButton>(snackbar(), "SnackbarAction"), Qt::LeftButton);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_TRUE(launcher.calls.first().arguments.join(' ').contains(QFileInfo(path).fileName()));

    // Without a server the local file is made.
    useServer(deadServer());
    QTest::mouseClick(find<QPushButton>("exportPdfButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Laporan siswa siap dicetak ke PDF: ")));
    EXPECT_TRUE(snackbar()->currentText().endsWith(".html"));
}

// A folder that cannot be made: the clerk reads why, the search and the list
// stay, and the buttons work again once the folder can be made.
TEST_F(TabSiswaViewTest, AnExportThatCannotBeWrittenSaysWhy)
{
    insertStudentRow({{"name", "Ani"}, {"class_name", "X IPA 1"}});
    insertStudentRow({{"name", "Budi"}, {"class_name", "X IPA 1"}});
    openTab();
    auto *search = find<QLineEdit>("studentSearchField");
    QTest::keyClicks(search, "Ani");
    ASSERT_TRUE(waitUntil([&] { return table()->model()->rowCount() == 1; }));
    const QString folder = QDir(profileDir.path()).filePath("Downloads");
    QFile blocker(folder); // a file where the folder should be
    // Opening for writing creates the empty file. It has to be closed again, as Windows would not
    // remove an open file later on.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto *excel = find<QPushButton>("exportExcelButton");
    QTest::mouseClick(excel, Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal mengekspor data siswa: ")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    EXPECT_TRUE(snackbar()->currentText().contains(QDir::toNativeSeparators(folder))) << snackbar()->currentText().toStdString();
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_EQ(search->text(), "Ani");
    EXPECT_EQ(table()->model()->rowCount(), 1);
    // The button may come back after the message, and a click on a disabled button does nothing.
    ASSERT_TRUE(waitUntil([&] { return excel->isEnabled(); }));

    ASSERT_TRUE(QFile::remove(folder));
    QTest::mouseClick(excel, Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Data siswa berhasil diekspor (XLSX): ")));
}

// The attendance sheet behind its pill is asked of the server when it is
// shown, once: not for the register visit, not twice.
TEST_F(TabSiswaViewTest, TheSheetIsRequestedOnceWhenShown)
{
    seedRegister();
    openTab();
    // Both providers have to be idle before the count of zero means anything; a request could
    // still be on its way out.
    ASSERT_TRUE(waitUntil([&] { return !students().isLoading() && !scope->get<AttendanceProvider>().isLoadingStudents(); }));
    // The 7 is the id that seedRegister() gives X IPA 1.
    const QString sheet = QStringLiteral("/classes/7/members");
    EXPECT_EQ(server.count("GET", sheet), 0) << "requested for a hidden sheet";
    QTest::mouseClick(find<QPushButton>("presensiSiswaPill"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return server.count("GET", sheet) > 0; }));
    // The count is taken again after the answer, so a second request sent meanwhile is noticed.
    ASSERT_TRUE(waitAnswered("GET", sheet));
    EXPECT_EQ(server.count("GET", sheet), 1);
    // Back and forth within the visit: the sheet is already there.
    QTest::mouseClick(find<QPushButton>("dataSiswaPill"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("presensiSiswaPill"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !scope->get<AttendanceProvider>().isLoadingStudents(); }));
    EXPECT_EQ(server.count("GET", sheet), 1);
}

} // namespace
} // namespace velto::test
