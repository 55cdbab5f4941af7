/*
 * Fills the envelope form by hand, from a register letter or from the students, and checks that
 * the preview, the print job and the saved PDF agree. The preview is read through its accessible
 * description, which holds the sheet as text, so no pixels are compared. The print fake keeps the
 * PDF of each job, and its text is set against the same preview. Letters, students and classes
 * must be in the database before the tab opens, because it reads them from there; the letterhead
 * and the sticker mode come from the app's shared state.
 */
#include "views/documents/documents_fixture.h"

#include "views/documents/tab_amplop_view.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// The flags default to a current student; a test passes active as false for one who left, or
// alumni as true for a graduate.
void insertStudent(const QString &name, const QString &className, bool active = true, bool alumni = false)
{
    StudentModel s;
    s.name = name;
    s.className = className;
    s.isActive = active;
    s.isAlumni = alumni;
    QVariantMap row = s.toMap();
    // The model's id was never set, so it is taken out of the row and not written as if it were a
    // real key.
    row.remove(QStringLiteral("id"));
    await(documentsDb().insert(QStringLiteral("students"), row));
}

class AmplopTabTest : public DocumentsTabTest
{
protected:
    TabAmplopView *openTab()
    {
        // The register is loaded first because the tab fills its form from the newest letter as
        // soon as it opens.
        await(letters().loadLetters(1));
        tab = show(new TabAmplopView(*scope));
        spin(100); // the students' read
        return tab;
    }
    QString field(const char *name) { return find<QLineEdit>(name)->text(); }
    QString preview() { return window->findChild<QWidget *>(QStringLiteral("amplopPreview"))->accessibleDescription(); }

    // A label of the sheet the preview shows, as the clerk reads it.
    struct Shown
    {
        QString name;
        QString org;
    };
    // The filled labels of the preview's sheet; an empty place reads "NAMA PENERIMA".
    QList<Shown> shownLabels()
    {
        QList<Shown> out;
        for (const QString &line : preview().split(QLatin1Char('\n'))) {
            // A label line has a leading part, the name, an optional organisation and a last part.
            // Four parts such as "a | WALI MURID: SISWA 1 | Kelas vii a | b" give a name and an
            // organisation; three give a name only, and shorter lines are not labels.
            const QStringList parts = line.split(QStringLiteral(" | "));
            if (parts.size() < 3 || parts.at(1) == QLatin1String("NAMA PENERIMA"))
                continue;
            out.append(Shown{parts.at(1), parts.size() == 4 ? parts.at(2) : QString()});
        }
        return out;
    }
    TabAmplopView *tab = nullptr;
};

} // namespace

// With no letter to take values from, the form shows its defaults for name and address and leaves
// institution and number empty. The picker then holds nothing but its manual entry.
TEST_F(AmplopTabTest, AnEmptyRegisterStartsWithTheDefaults)
{
    openTab();
    EXPECT_EQ(field("amplopNameField"), QStringLiteral("Bapak / Ibu Wali Murid"));
    EXPECT_EQ(field("amplopInstitutionField"), QString());
    EXPECT_EQ(field("amplopAddressField"), QStringLiteral("di - Tempat"));
    EXPECT_EQ(field("amplopNumberField"), QString());
    auto *picker = find<QComboBox>("amplopLetterPicker");
    ASSERT_EQ(picker->count(), 1);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("-- Input Manual / Bebas --"));
    // Without a school profile nothing can be printed; the preview still shows.
    EXPECT_FALSE(find<QPushButton>("amplopPrintButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("amplopSaveButton")->isEnabled());
    EXPECT_TRUE(preview().contains(QStringLiteral("SMP NEGERI 3 WANORU")));
    EXPECT_EQ(find<QLabel>("amplopTitle")->text(),
              QStringLiteral("Pencetakan Amplop Resmi Kabinet (Ukuran 11 x 23 cm)"));
}

// Covers both ways a letter reaches the form: the newest one on opening, and another one by choice
// in the picker.
TEST_F(AmplopTabTest, ARegisterLetterFillsTheForm)
{
    // The institution is a JSON number on purpose: it has to arrive in the field as the text "7"
    // and not be dropped for its type.
    insertRegisterLetter(1, QStringLiteral("outgoing"), QStringLiteral("Dinas Pendidikan"),
                         QStringLiteral("{\"ALAMAT_PENERIMA\": \"Jl. Kenanga 3\", \"INSTANSI_PENERIMA\": 7}"));
    insertRegisterLetter(2, QStringLiteral("outgoing"), QString());
    openTab();
    // The newest letter first, without a recipient or template data.
    EXPECT_EQ(field("amplopNameField"), QStringLiteral("Bapak / Ibu Wali Murid"));
    EXPECT_EQ(field("amplopAddressField"), QStringLiteral("di - Tempat"));
    // Letter 2 is dated 2026-12-03 and letter 1 2026-12-02, so letter 2 is the newest and supplies
    // the number.
    EXPECT_EQ(field("amplopNumberField"), QStringLiteral("421/002/SMP/XII/2026"));
    auto *picker = find<QComboBox>("amplopLetterPicker");
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Rapat 2 (-)"));
    // Entry 0 is the manual one and the letters follow newest first, so index 2 is letter 1. The
    // signal is emitted by hand because setCurrentIndex does not send activated.
    picker->setCurrentIndex(2);
    Q_EMIT picker->activated(2);
    EXPECT_EQ(field("amplopNameField"), QStringLiteral("Dinas Pendidikan"));
    EXPECT_EQ(field("amplopInstitutionField"), QStringLiteral("7"));
    EXPECT_EQ(field("amplopAddressField"), QStringLiteral("Jl. Kenanga 3"));
    // "Manual" keeps the fields.
    picker->setCurrentIndex(0);
    Q_EMIT picker->activated(0);
    EXPECT_EQ(field("amplopNameField"), QStringLiteral("Dinas Pendidikan"));
}

// The preview and the printed document treat the same form differently: the preview shows the raw
// text with its outer spaces and fills in an empty address, while the document gets trimmed text
// and no filler.
TEST_F(AmplopTabTest, TypingRedrawsThePreviewAndPrintingTakesTheTrimmedForm)
{
    // Printing and saving are disabled without a school profile, so it is stored before the tab
    // opens.
    storeSchool();
    openTab();
    auto *name = find<QLineEdit>("amplopNameField");
    name->clear();
    QTest::keyClicks(name, QStringLiteral("  Pak Budi "));
    auto *address = find<QLineEdit>("amplopAddressField");
    address->clear();
    EXPECT_TRUE(preview().contains(QStringLiteral("  PAK BUDI ")));
    EXPECT_TRUE(preview().contains(QStringLiteral("di - Tempat"))); // the preview's own fallback
    screenshot(QStringLiteral("amplop_envelope_1050.png"));

    QTest::mouseClick(find<QPushButton>("amplopPrintButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return printing.jobs().size() == 1; }));
    // The job's name comes from the trimmed name, so "  Pak Budi " leaves no underscores at the
    // ends and only its inner space becomes one.
    EXPECT_EQ(printing.jobs().at(0).name, QStringLiteral("Amplop_Pak_Budi.pdf"));
    const QString text = PdfCheckText(printing.jobs().at(0).pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("PAK BUDI")));
    // The document receives the empty address as it is.
    EXPECT_FALSE(text.contains(QStringLiteral("di - Tempat")));
    // The preview's letterhead is the one that prints (no kop line of its own here).
    EXPECT_TRUE(text.contains(QStringLiteral("PEMERINTAH DAERAH")));
    EXPECT_TRUE(preview().contains(QStringLiteral("PEMERINTAH DAERAH")));
    EXPECT_FALSE(preview().contains(QStringLiteral("PEMERINTAH PROVINSI")));

    QTest::mouseClick(find<QPushButton>("amplopSaveButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("PDF Amplop berhasil disimpan: ")));
    // The message ends with the full path, so cutting off the fixed start leaves the path of the
    // file that was written.
    const QString path = snackbar()->currentText().mid(QStringLiteral("PDF Amplop berhasil disimpan: ").size());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Amplop_Pak_Budi.pdf"));
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Separates a letterhead line that was never set, which gets the default text, from one the user
// emptied, which must stay empty in the preview and in print.
TEST_F(AmplopTabTest, ALetterheadLineClearedInTheProfileIsEmptyInThePreviewAsOnPaper)
{
    SchoolModel s;
    s.id = 1;
    s.name = QStringLiteral("SMP Contoh");
    // This assigns a null string, yet the optional now holds a value. Leaving the field untouched
    // would keep it without one and bring the default line back.
    s.kopLine1 = QString();
    ASSERT_TRUE(await(app().updateSchoolProfile(s)));
    // Checks that the difference survives storing and reloading the profile; if it were lost
    // there, the checks below would blame the wrong place.
    ASSERT_TRUE(app().school() && app().school()->kopLine1.has_value());
    openTab();
    EXPECT_FALSE(preview().contains(QStringLiteral("PEMERINTAH DAERAH"))) << preview().toStdString();
    // The next line was not touched, so its default still shows. This proves that one cleared line
    // does not empty the whole letterhead.
    EXPECT_TRUE(preview().contains(QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN")));
    QTest::mouseClick(find<QPushButton>("amplopPrintButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return printing.jobs().size() == 1; }));
    const QString text = PdfCheckText(printing.jobs().at(0).pdf);
    EXPECT_FALSE(text.contains(QStringLiteral("PEMERINTAH DAERAH")));
    EXPECT_TRUE(text.contains(QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN")));
}

// Goes from the whole school to one class. Of the six students, the one who left and the graduate
// are excluded, which leaves four, and choosing the class also drops the one without a class,
// which leaves three.
TEST_F(AmplopTabTest, StudentLabelsOfAClass)
{
    storeSchool();
    // The students' class is in small letters while the class list has it in capitals, so the
    // filter has to match them across case.
    for (int i = 1; i <= 3; ++i)
        insertStudent(QStringLiteral("Siswa %1").arg(i), QStringLiteral("vii a"));
    insertStudent(QStringLiteral("Tanpa Kelas"), QString());
    // Neither a student who left nor a graduate gets a label under the old class.
    insertStudent(QStringLiteral("Sudah Pindah"), QStringLiteral("VII A"), false);
    insertStudent(QStringLiteral("Sudah Lulus"), QStringLiteral("VII A"), true, true);
    await(documentsDb().insert(QStringLiteral("academic_classes"), {{"name", "VII A"}, {"grade_level", "7"}}));
    await(documentsDb().insert(QStringLiteral("academic_classes"), {{"name", "VII A"}, {"grade_level", "7"}}));
    openTab();
    QTest::mouseClick(find<QPushButton>("amplopFormatSticker"), Qt::LeftButton);
    EXPECT_EQ(app().envelopeMode(), QStringLiteral("sticker_103"));
    EXPECT_EQ(find<QLabel>("amplopTitle")->text(),
              QStringLiteral("Pencetakan Lembar Label Stiker (Tom & Jerry No. 103)"));
    // The form gives one full sheet of the same label.
    EXPECT_EQ(shownLabels().size(), 12);

    // Changing the source swaps the form for the class picker, so the name field must disappear.
    QTest::mouseClick(find<QPushButton>("amplopSourceStudents"), Qt::LeftButton);
    EXPECT_FALSE(find<QLineEdit>("amplopNameField")->isVisible());
    auto *classes = find<QComboBox>("amplopClassPicker");
    ASSERT_TRUE(waitUntil([&] { return classes->count() == 3; }));
    // Every student read (once the students are the labels' source): four
    // labels, the classless one with the school's name.
    ASSERT_TRUE(waitUntil([&] { return shownLabels().size() == 4; }));
    auto labels = shownLabels();
    ASSERT_EQ(labels.size(), 4);
    // Four labels fit on one sheet, which has room for twelve, so the line speaks of 1 sheet.
    EXPECT_TRUE(find<QLabel>("amplopInfoLine")->text().startsWith(
        QStringLiteral("Total 4 data siswa terpilih akan dicetak ke 1 lembar stiker")));
    classes->setCurrentIndex(1);
    Q_EMIT classes->activated(1);
    labels = shownLabels();
    ASSERT_EQ(labels.size(), 3); // class names compare without case
    // The sheet shows the name in capitals.
    EXPECT_EQ(labels.at(0).name, QStringLiteral("WALI MURID: SISWA 1"));
    for (const Shown &l : labels)
        EXPECT_FALSE(l.name.contains(QStringLiteral("SUDAH"))) << l.name.toStdString();
    // The label keeps the spelling stored with the student, "vii a", while the badge below and the
    // file name use the picker's "VII A".
    EXPECT_EQ(labels.at(0).org, QStringLiteral("Kelas vii a"));
    EXPECT_EQ(find<QLabel>("amplopPreviewBadge")->text(), QStringLiteral("Mode: Data Siswa (VII A)"));
    screenshot(QStringLiteral("amplop_labels_1050.png"));

    QTest::mouseClick(find<QPushButton>("amplopSaveButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("PDF Lembar Stiker berhasil disimpan: ")));
    EXPECT_TRUE(snackbar()->currentText().endsWith(QStringLiteral("Label_Stiker_103_VII_A.pdf")));
}

// An empty class yields a full sheet of twelve placeholder labels with the default addressee and
// the school's name, and the info line counts these as twelve too.
TEST_F(AmplopTabTest, AClassWithoutStudentsGivesPlaceholders)
{
    storeSchool();
    await(documentsDb().insert(QStringLiteral("academic_classes"), {{"name", "IX C"}, {"grade_level", "9"}}));
    // The mode is set in the app before the tab exists, so the tab has to take it up on opening
    // and not from a click on the format button.
    app().setEnvelopeMode(QStringLiteral("sticker_103"));
    openTab();
    QTest::mouseClick(find<QPushButton>("amplopSourceStudents"), Qt::LeftButton);
    auto *classes = find<QComboBox>("amplopClassPicker");
    ASSERT_TRUE(waitUntil([&] { return classes->count() == 2; }));
    Q_EMIT classes->activated(1);
    const auto labels = shownLabels();
    ASSERT_EQ(labels.size(), 12);
    EXPECT_EQ(labels.at(0).name, QStringLiteral("BAPAK / IBU WALI MURID"));
    // Only the addressee is put in capitals; the organisation keeps the profile's own spelling.
    EXPECT_EQ(labels.at(0).org, QStringLiteral("SMP Contoh"));
    EXPECT_TRUE(find<QLabel>("amplopInfoLine")->text().startsWith(QStringLiteral("Total 12 data siswa")));
}

// Printing and saving fail for unrelated reasons, and each has to be reported with its own message
// while the form keeps its contents.
TEST_F(AmplopTabTest, FailuresAreSaid)
{
    storeSchool();
    openTab();
    printing.setOutcome(FakePrinting::Outcome::Fail);
    QTest::mouseClick(find<QPushButton>("amplopPrintButton"), Qt::LeftButton);
    EXPECT_TRUE(waitForSnackbar(QStringLiteral("Gagal mencetak: ")));
    // The documents folder cannot be made: its parent is a file.
    QFile blocker(QDir(profileDir.path()).filePath("Documents"));
    // Opening for writing creates the file. Closing it leaves an empty file under the name that
    // the save needs as a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTest::mouseClick(find<QPushButton>("amplopSaveButton"), Qt::LeftButton);
    EXPECT_TRUE(waitForSnackbar(QStringLiteral("Gagal menyimpan PDF: ")));
    EXPECT_EQ(field("amplopNameField"), QStringLiteral("Bapak / Ibu Wali Murid"));
}
