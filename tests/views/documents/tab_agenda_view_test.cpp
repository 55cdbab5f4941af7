/*
 * Drives the letter register through real clicks and key presses, then checks what the table,
 * pager, dialog and print fake show for it. Each test seeds the database, loads page 1 and shows
 * the tab, after which the letters service and the table model are read side by side. Page
 * changes, searches, prints and deletions finish later than the input that starts them, so the
 * tests wait on a condition before they compare. Row positions are mostly not assumed: letters are
 * found by subject or compared with what was read earlier.
 */
#include "views/documents/documents_fixture.h"

#include "views/documents/agenda_table_model.h"
#include "views/documents/tab_agenda_view.h"
#include "widgets/confirmation_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include "support/find_child.h"

using namespace velto;
using namespace velto::test;

namespace {

class AgendaTabTest : public DocumentsTabTest
{
protected:
    // Page 1 is loaded to the end before the view is built, so the table has its rows from the
    // start and tests can read cells at once.
    TabAgendaView *openTab()
    {
        await(letters().loadLetters(1));
        tab = show(new TabAgendaView(*scope));
        return tab;
    }
    QString cell(int row, int column)
    {
        auto *table = find<QTableView>("agendaTable");
        return table->model()->index(row, column).data().toString();
    }
    // Clicks the subject cell and not the actions cell, where a click could start an action. The
    // rectangle is in viewport coordinates, so the click must go to the viewport and not to the
    // table itself.
    void selectRow(int row)
    {
        auto *table = find<QTableView>("agendaTable");
        const QRect r = table->visualRect(table->model()->index(row, AgendaTableModel::Subject));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Whether `action` may run on `row`, as its icon shows it.
    bool actionEnabled(AgendaAction action, int row)
    {
        // Asks the delegate's own row actions, so the answer is the one the icon is drawn from. A
        // table with another delegate gives false rather than a crash.
        auto *table = find<QTableView>("agendaTable");
        auto *delegate = qobject_cast<AgendaActionsDelegate *>(table->itemDelegate());
        return delegate && delegate->rowActions()->isEnabled(int(action), table->model()->index(row, 0));
    }
    void clickAction(AgendaAction action, int row)
    {
        auto *table = find<QTableView>("agendaTable");
        const QRect cell = table->visualRect(table->model()->index(row, AgendaTableModel::Actions));
        // The icons are painted by the delegate and are not child widgets, so the place to click
        // comes from the delegate's own geometry for that cell.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, AgendaActionsDelegate::actionRect(cell, action).center());
    }
    TabAgendaView *tab = nullptr;
};

} // namespace

// No letters still count as one page, so the footer reads page 1 of 1 and the register is on its
// first and last page at once. That is why all four buttons are off.
TEST_F(AgendaTabTest, AnEmptyRegisterDisablesThePager)
{
    openTab();
    EXPECT_TRUE(find<QLabel>("agendaEmptyLabel")->isVisible());
    EXPECT_EQ(find<QLabel>("agendaFooter")->text(),
              QStringLiteral("Menampilkan 0 dari total 0 surat dinas (Halaman 1 dari 1)"));
    for (const char *name : {"agendaFirstButton", "agendaPreviousButton", "agendaNextButton", "agendaLastButton"})
        EXPECT_FALSE(find<QPushButton>(name)->isEnabled()) << name;
    screenshot(QStringLiteral("agenda_empty_1050.png"));
}

// A page holds 50 letters, so 51 is the smallest register with a second page. It covers both ends
// of the pager: no way back on page 1, no way forward on page 2.
TEST_F(AgendaTabTest, FiftyOneLettersMakeTwoPages)
{
    for (int i = 1; i <= 51; ++i)
        insertRegisterLetter(i, i == 3 ? QStringLiteral("internal") : QStringLiteral("outgoing"));
    openTab();
    auto *table = find<QTableView>("agendaTable");
    ASSERT_TRUE(table->isVisible());
    EXPECT_EQ(table->model()->rowCount(), 50);
    EXPECT_EQ(cell(0, AgendaTableModel::No), QStringLiteral("01"));
    EXPECT_EQ(cell(49, AgendaTableModel::No), QStringLiteral("50"));
    EXPECT_EQ(find<QLabel>("agendaPageBadge")->text(), QStringLiteral("1 / 2"));
    EXPECT_FALSE(find<QPushButton>("agendaPreviousButton")->isEnabled());
    ASSERT_TRUE(find<QPushButton>("agendaNextButton")->isEnabled());
    // The internal letter wears the incoming badge.
    bool sawInternal = false;
    // Letter 3 is looked up by subject, so the test does not depend on its row. The flag makes the
    // test fail if no row matches, since the badge check inside would then never run.
    for (int r = 0; r < 50; ++r)
        if (cell(r, AgendaTableModel::Subject) == QStringLiteral("Rapat 3")) {
            EXPECT_EQ(cell(r, AgendaTableModel::Kind), QStringLiteral("Masuk"));
            sawInternal = true;
        }
    EXPECT_TRUE(sawInternal);
    EXPECT_NE(find<QLineEdit>("agendaSearchField")->findChild<QAction *>("agendaSearchIcon"), nullptr);
    // Rows alternate white and a neutral light grey (a tint is for the selected row).
    const QColor odd = table->model()->index(3, AgendaTableModel::Subject).data(Qt::BackgroundRole).value<QColor>();
    EXPECT_EQ(table->model()->index(2, AgendaTableModel::Subject).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    // Equal red, green and blue mean a grey without tint, and a lightness below 255 rules out
    // white, which would pass the first part.
    EXPECT_TRUE(odd.red() == odd.green() && odd.green() == odd.blue() && odd.lightness() < 255) << odd.name().toStdString();
    screenshot(QStringLiteral("agenda_page1_1050.png"));

    QTest::mouseClick(find<QPushButton>("agendaNextButton"), Qt::LeftButton);
    // The page number alone is not enough: the load must also have ended before the rows are
    // counted. The short spin after it lets the view catch up.
    ASSERT_TRUE(waitUntil([&] { return letters().currentPage() == 2 && !letters().isLoading(); }));
    spin(30);
    EXPECT_EQ(table->model()->rowCount(), 1);
    // Numbering runs on across pages: the single row of page 2 is 50 + 1 = 51, not 01.
    EXPECT_EQ(cell(0, AgendaTableModel::No), QStringLiteral("51"));
    EXPECT_EQ(find<QLabel>("agendaFooter")->text(),
              QStringLiteral("Menampilkan 1 dari total 51 surat dinas (Halaman 2 dari 2)"));
    EXPECT_FALSE(find<QPushButton>("agendaNextButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("agendaLastButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("agendaFirstButton")->isEnabled());
}

// The sync marks are glyphs the table's fonts can draw (no missing-glyph
// box), with their meaning spelt out for a screen reader.
TEST_F(AgendaTabTest, SyncMarksAreDrawableAndNamed)
{
    insertRegisterLetter(1);
    // The insert helper writes every letter as synced, so the pending one is changed afterwards by
    // its uuid, u-1.
    await(documentsDb().update(QStringLiteral("correspondence"), {{"sync_status", "pending"}},
                               QStringLiteral("uuid = ?"), {QStringLiteral("u-1")}));
    insertRegisterLetter(2);
    openTab();
    auto *table = find<QTableView>("agendaTable");
    ASSERT_EQ(table->model()->rowCount(), 2);
    QStringList spoken;
    for (int r = 0; r < 2; ++r) {
        const QModelIndex index = table->model()->index(r, AgendaTableModel::Sync);
        const QString mark = index.data().toString();
        // One UTF-16 unit is required because the font check below takes only the first one as the
        // whole character.
        ASSERT_EQ(mark.size(), 1);
        EXPECT_TRUE(QFontMetrics(table->font()).inFontUcs4(mark.at(0).unicode()))
            << "U+" << QString::number(mark.at(0).unicode(), 16).toStdString();
        spoken << index.data(Qt::AccessibleTextRole).toString();
    }
    // Sorting removes the row order from the comparison, so it does not matter which letter comes
    // first.
    spoken.sort();
    EXPECT_EQ(spoken, (QStringList{QStringLiteral("Menunggu sinkronisasi"), QStringLiteral("Tersinkron")}));
}

// The text in the field and the query in force are two separate things. Return copies the trimmed
// text into the query, and editing the field afterwards leaves the query alone until it is applied
// or cleared.
TEST_F(AgendaTabTest, SearchIsAppliedTrimmedAndTheFieldKeepsItsText)
{
    for (int i = 1; i <= 12; ++i)
        insertRegisterLetter(i);
    openTab();
    auto *search = find<QLineEdit>("agendaSearchField");
    search->setFocus();
    // Among letters 1 to 12 the full phrase fits only letter 11; a shorter "Rapat 1" would also
    // fit 1, 10 and 12. The outer spaces would spoil the match if they were not trimmed.
    QTest::keyClicks(search, QStringLiteral("  Rapat 11  "));
    EXPECT_EQ(letters().searchQuery(), QString()); // typing alone applies nothing
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return letters().searchQuery() == QStringLiteral("Rapat 11") && !letters().isLoading(); }));
    EXPECT_EQ(search->text(), QStringLiteral("  Rapat 11  "));
    ASSERT_TRUE(waitUntil([&] { return find<QTableView>("agendaTable")->model()->rowCount() == 1; }));

    // Deleting the text to type another search applies nothing; the clear
    // cross (or Enter on the empty field) unfilters the register.
    auto *clear = search->findChild<QAction *>(QStringLiteral("agendaSearchClear"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    ASSERT_TRUE(search->text().isEmpty());
    // Gives a wrongly started search time to show up before the query is checked to be unchanged.
    spin(50);
    EXPECT_EQ(letters().searchQuery(), QStringLiteral("Rapat 11"));
    EXPECT_TRUE(clear->isVisible()); // the register is still filtered
    // New text that was never applied is in the field when the cross is used, so one trigger has
    // to drop both this text and the older query.
    QTest::keyClicks(search, QStringLiteral("Rapat"));
    clear->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return letters().searchQuery().isEmpty() && !letters().isLoading(); }));
    EXPECT_FALSE(clear->isVisible());

    auto *kind = find<QComboBox>("agendaKindFilter");
    kind->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it by hand.
    Q_EMIT kind->activated(2);
    EXPECT_EQ(letters().typeFilter(), QStringLiteral("incoming"));
}

TEST_F(AgendaTabTest, QuickActionsPrintTheLetterAndItsEnvelope)
{
    // The null recipient leaves the letter without an addressee, while address and institution
    // come from the template data. The envelope must therefore combine a default name with stored
    // details.
    insertRegisterLetter(1, QStringLiteral("outgoing"), QString(),
                         QStringLiteral("{\"ALAMAT_PENERIMA\": \"Jl. Kenanga 3\", \"INSTANSI_PENERIMA\": \"Komite\"}"));
    openTab();
    selectRow(0);
    // No school profile yet: the print actions wait for one.
    EXPECT_FALSE(actionEnabled(AgendaAction::Reprint, 0));
    EXPECT_TRUE(actionEnabled(AgendaAction::Delete, 0));
    storeSchool();
    // The tab is already open when the profile arrives, so this shows that the icons follow the
    // change without the tab being reopened.
    ASSERT_TRUE(waitUntil([&] { return actionEnabled(AgendaAction::Reprint, 0); }));

    // Return on the table acts on the selected row, so the selection made above decides which
    // letter is printed. The job takes its name from the subject, with the space turned into an
    // underscore.
    QTest::keyClick(find<QTableView>("agendaTable"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return printing.jobs().size() == 1; }));
    EXPECT_EQ(printing.jobs().at(0).name, QStringLiteral("Rapat_1.pdf"));

    clickAction(AgendaAction::Envelope, 0);
    ASSERT_TRUE(waitUntil([&] { return printing.jobs().size() == 2; }));
    const auto &job = printing.jobs().at(1);
    // No recipient: the register's own wording, its slash cleaned out of
    // the name the dialog offers as a file.
    EXPECT_EQ(job.name, QStringLiteral("Amplop_Bapak_Ibu_Wali_Murid.pdf"));
    // The width is the envelope's long side in PDF points: 23 cm / 2.54 x 72 = 651.97.
    EXPECT_NEAR(job.proposed.width(), 651.97, 0.01);
    const QString text = PdfCheckText(job.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Jl. Kenanga 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Komite")));
    EXPECT_TRUE(text.contains(QStringLiteral("No. Surat: 421/001/SMP/XII/2026")));
}

TEST_F(AgendaTabTest, AFailedPrintIsReported)
{
    insertRegisterLetter(1);
    storeSchool();
    openTab();
    selectRow(0);
    // The fake is told to fail before the key press, as the job starts from that press. Only the
    // fixed start of the message is given, since the reason follows it.
    printing.setOutcome(FakePrinting::Outcome::Fail);
    QTest::keyClick(find<QTableView>("agendaTable"), Qt::Key_Return);
    EXPECT_TRUE(waitForSnackbar(QStringLiteral("Gagal mencetak: ")));
}

TEST_F(AgendaTabTest, DeleteAsksFirst)
{
    insertRegisterLetter(1);
    insertRegisterLetter(2);
    openTab();
    selectRow(0);
    // The subject is kept before the deletion, because it is needed for the question in the dialog
    // and later to prove that the other letter is the one left.
    const QString subject = cell(0, AgendaTableModel::Subject);
    QTest::keyClick(find<QTableView>("agendaTable"), Qt::Key_Delete);
    ConfirmationDialog *dialog = nullptr;
    // The key press returns with the question still open, so the dialog is polled for. It is
    // looked up by type and must be visible, not merely exist.
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<ConfirmationDialog *>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Konfirmasi Hapus"));
    EXPECT_TRUE(dialog->findChildren<QLabel *>().size() > 0);
    bool said = false;
    // Any label of the dialog may carry the question, so the check does not depend on its layout.
    // The subject in it tells the user which letter would go.
    for (QLabel *l : dialog->findChildren<QLabel *>())
        said |= l->text() == QStringLiteral("Hapus surat \"") + subject + QStringLiteral("\" dari database lokal?");
    EXPECT_TRUE(said);
    QTest::mouseClick(velto::test::child<QPushButton>(dialog, "confirmationConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return letters().totalLetters() == 1; }));
    // The service's total and the table's rows are waited for separately, since the total can be
    // right before the table has been refreshed.
    ASSERT_TRUE(waitUntil([&] { return find<QTableView>("agendaTable")->model()->rowCount() == 1; }));
    EXPECT_NE(cell(0, AgendaTableModel::Subject), subject);
}
