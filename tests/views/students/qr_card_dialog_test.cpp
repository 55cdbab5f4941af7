/*
 * Checks the sheet arithmetic for student QR cards, then drives the real dialog from opening to
 * finished PDF. The dialog tests seed students first, store the school profile, open the tab and
 * only then the dialog, because without a profile the dialog is refused with a message. Clicks and
 * choices go to child widgets found by object name. Results are read from printList(), the labels,
 * the recorded print job and the QR codes decoded from its page.
 */
#include "views/students/students_fixture.h"

#include "services/pdf_check.h"
#include "support/accessibility.h"
#include "views/students/qr_card_dialog.h"

#include <QLabel>
#include <QListView>
#include <QTest>

namespace velto::test {
namespace {

class QrCardDialogTest : public StudentsTabTest
{
protected:
    // Returns null after a recorded failure if no dialog becomes visible, so callers assert on the
    // result before using it.
    QrCardDialog *openQr()
    {
        TabSiswaView::showPrintQrCodeDialog(window.get(), *scope);
        QrCardDialog *dialog = nullptr;
        // The lambda assigns while it tests, so the pointer from the successful poll is the one
        // returned.
        EXPECT_TRUE(waitUntil([&] { return (dialog = visible<QrCardDialog>("qrCardDialog")) != nullptr; }));
        return dialog;
    }
    template<typename T>
    T *in(QrCardDialog *dialog, const char *name)
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }
    // Numbers are zero-padded so they can be predicted: i = 3 gives "Anak 03" with nis "26010003".
    // The students elsewhere get no nis, and their class exists only as a name in their rows.
    void seed(int inClass, int elsewhere)
    {
        insertClassRow(7, 7, QStringLiteral("X IPA 1"));
        for (int i = 0; i < inClass; ++i)
            insertStudentRow({{"name", QStringLiteral("Anak %1").arg(i, 2, 10, QLatin1Char('0'))},
                              {"nis", QStringLiteral("2601%1").arg(i, 4, 10, QLatin1Char('0'))},
                              {"class_name", "X IPA 1"}});
        for (int i = 0; i < elsewhere; ++i)
            insertStudentRow({{"name", QStringLiteral("Lain %1").arg(i)}, {"class_name", "XI IPS 2"}});
        await(academic().loadAllAcademicData());
    }
};

// Sheets are rounded up: 25 cards at 12 per A4 sheet need 3, the last holding one card. F4 fits
// five rows instead of four, so 3 columns give 15 cards and 2 sheets. The paper name is matched
// without regard to case, and zero cards need zero sheets.
TEST(QrCardSheets, CardsPerSheetAndSheets)
{
    struct Case
    {
        const char *paper;
        int columns;
        int count;
        int perSheet;
        int sheets;
    };
    const Case cases[] = {
        {"A4", 3, 25, 12, 3}, {"A4", 2, 25, 8, 4}, {"F4", 3, 25, 15, 2}, {"f4", 2, 25, 10, 3}, {"A4", 3, 0, 12, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QrCardDialog::cardsPerSheet(c.paper, c.columns), c.perSheet) << c.paper << c.columns;
        EXPECT_EQ(QrCardDialog::sheetsFor(c.count, c.paper, c.columns), c.sheets) << c.paper << c.columns;
    }
}

TEST_F(QrCardDialogTest, WithoutSchoolProfileOnlyAMessage)
{
    openTab();
    TabSiswaView::showPrintQrCodeDialog(window.get(), *scope);
    EXPECT_TRUE(waitForSnackbar(QStringLiteral("Data profil sekolah belum dimuat.")));
    // Leaves time for a dialog that would open late, after the message.
    spin(100);
    EXPECT_FALSE(visible<QrCardDialog>("qrCardDialog"));
}

TEST_F(QrCardDialogTest, CustomSelectionFollowsTheClassAndTheSwitch)
{
    seed(6, 2);
    storeSchool();
    openTab();
    // An unknown filter falls back to all classes, hence 6 + 2 = 8 students below, which fit one
    // A4 sheet of 12.
    students().setClassFilter(QStringLiteral("Kelas Hilang")); // not among the options
    auto *dialog = openQr();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(in<QComboBox>(dialog, "qrClassChoice")->currentText(), "Semua Kelas");
    EXPECT_EQ(dialog->printList().size(), 8);
    EXPECT_EQ(in<QLabel>(dialog, "qrEstimateLabel")->text(), "Estimasi Kertas: 1 Lembar (A4, 3 Kolom)");
    EXPECT_TRUE(unnamedControls(dialog).isEmpty()) << unnamedControls(dialog).join('\n').toStdString();

    // Custom with nothing selected takes the whole class.
    QTest::mouseClick(in<QPushButton>(dialog, "qrCustomButton"), Qt::LeftButton);
    EXPECT_EQ(in<QPushButton>(dialog, "qrCustomButton")->text(), "Pilih Siswa Tertentu / Custom (8 Terpilih)");
    QTest::mouseClick(in<QPushButton>(dialog, "qrClearSelectionButton"), Qt::LeftButton);
    // An emptied selection stays empty instead of being refilled with the class, and printing is
    // disabled.
    EXPECT_EQ(dialog->printList().size(), 0);
    EXPECT_FALSE(in<QPushButton>(dialog, "qrPrintButton")->isEnabled());

    // A search hides rows; "Pilih Semua" still takes the whole class.
    QTest::keyClicks(in<QLineEdit>(dialog, "qrSearchField"), QStringLiteral("lain"));
    auto *list = in<QListView>(dialog, "qrStudentList");
    ASSERT_EQ(list->model()->rowCount(), 2);
    // Row 0 is counted among the rows the search left, so it must lead to "Lain 0" and not to
    // "Anak 00", the first student of the full list.
    list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(dialog->printList().size(), 1);
    EXPECT_EQ(dialog->printList().first().name, "Lain 0");
    QTest::mouseClick(in<QPushButton>(dialog, "qrSelectAllButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->printList().size(), 8);
    EXPECT_EQ(in<QLabel>(dialog, "qrTotalLabel")->text(), "Total: 8 Siswa terpilih");
    in<QLineEdit>(dialog, "qrSearchField")->setText(QStringLiteral("zzz"));
    EXPECT_FALSE(in<QLabel>(dialog, "qrNoMatchLabel")->isHidden());

    // Another class in custom mode selects all of it.
    auto *classes = in<QComboBox>(dialog, "qrClassChoice");
    classes->setCurrentIndex(1);
    // Qt sends activated() for a user's choice but not for setCurrentIndex(), so the test emits
    // it.
    Q_EMIT classes->activated(1);
    ASSERT_TRUE(waitUntil([&] { return dialog->chosenClass() == "X IPA 1"; }));
    EXPECT_EQ(dialog->printList().size(), 6);

    // Back to the whole class: the selection waits unchanged.
    QTest::mouseClick(in<QPushButton>(dialog, "qrCustomButton"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>(dialog, "qrClearSelectionButton"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>(dialog, "qrWholeClassButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->printList().size(), 6);
    // The button still counts the cleared custom selection, while printList() already gives the 6
    // students of the class.
    EXPECT_EQ(in<QPushButton>(dialog, "qrCustomButton")->text(), "Pilih Siswa Tertentu / Custom (0 Terpilih)");
    dialogShot(dialog, QStringLiteral("students_qr_dialog.png"));
}

TEST_F(QrCardDialogTest, PrintedCardsCarryEachStudentsNumber)
{
    seed(4, 0);
    storeSchool();
    openTab();
    auto *dialog = openQr();
    ASSERT_TRUE(dialog);
    auto *paper = in<QComboBox>(dialog, "qrPaperChoice");
    paper->setCurrentIndex(1);
    Q_EMIT paper->activated(1);
    auto *columns = in<QComboBox>(dialog, "qrColumnsChoice");
    columns->setCurrentIndex(1);
    Q_EMIT columns->activated(1);
    QTest::mouseClick(in<QPushButton>(dialog, "qrPrintButton"), Qt::LeftButton);
    // The job arrives some time after the click, so it is waited for before first() is called.
    ASSERT_TRUE(waitUntil([&] { return printing.jobs().size() == 1; }));
    const auto job = printing.jobs().first();
    EXPECT_EQ(job.name, "Kartu_QR_Siswa_Semua_Kelas_SMP_Contoh.pdf");
    PdfCheck pdf(job.pdf);
    ASSERT_TRUE(pdf.ok());
    EXPECT_EQ(pdf.pages(), 1);
    // 330 mm is about 935.4 points; an A4 page of 297 mm would be about 842 and fail.
    EXPECT_NEAR(pdf.size().height(), 330 / 25.4 * 72, 1.5); // F4
    // Names are printed in capitals: "Anak 03" was seeded.
    EXPECT_TRUE(pdf.allText().contains("ANAK 03"));
    if (hasZbar()) {
        QStringList codes = decodeQr(pdf.render(0));
        // Sorted so that the order in which the codes are found on the page does not matter.
        codes.sort();
        EXPECT_EQ(codes.join(','), "26010000,26010001,26010002,26010003");
    }

    // Saving says where the file went.
    dialog = openQr();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(in<QPushButton>(dialog, "qrSavePdfButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("PDF berhasil disimpan: ")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
}

} // namespace
} // namespace velto::test
