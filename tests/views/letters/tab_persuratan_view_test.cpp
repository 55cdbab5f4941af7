#include "views/tab_fixture.h"

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "core/support/resource_paths.h"
#include "models/employee_model.h"
#include "models/student_model.h"
#include "models/template_model.h"
#include "views/letters/letter_page_view.h"
#include "views/letters/tab_persuratan_view.h"
#include "services/letter_sample_values.h"
#include "widgets/chip.h"

#include <QSignalSpy>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <vector>

using namespace velto;
using namespace velto::test;

namespace {

Database &db()
{
    return *await(LocalDatabase::database());
}

void insertStudent(const QString &name, const QString &className, qint64 serverId, bool active = true)
{
    StudentModel s;
    s.name = name;
    s.className = className;
    s.nis = QStringLiteral("NIS-") + name;
    s.nisn = QStringLiteral("NISN-") + name;
    s.parentName = QStringLiteral("Ortu ") + name;
    s.serverId = serverId;
    s.isActive = active;
    QVariantMap row = s.toMap();
    row.remove(QStringLiteral("id"));
    await(db().insert(QStringLiteral("students"), row));
}

void insertEmployee(const QString &name, const QString &position)
{
    EmployeeModel e;
    e.name = name;
    e.position = position;
    e.nip = QStringLiteral("1980");
    QVariantMap row = e.toMap();
    row.remove(QStringLiteral("id"));
    await(db().insert(QStringLiteral("employees"), row));
}

void insertTemplate(const QString &name, const QString &title, const QString &category, const QString &file)
{
    TemplateModel t;
    t.name = name;
    t.title = title;
    t.category = category;
    t.file = file;
    QVariantMap row = t.toMap();
    row.remove(QStringLiteral("id"));
    await(db().insert(QStringLiteral("templates"), row));
}

QString docText(QTextDocument *doc)
{
    return doc->toPlainText();
}

class LettersTabTest : public TabTest
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        // No templates unless a test stores some: no server, no bundled files.
        resources::setFoldersForTests(empty.path(), empty.path());
        useServer(deadServer());
        Clock::setForTests(QDateTime(QDate(2026, 12, 31), QTime(9, 0)));
        // The tab's share of the smallest main window.
        window->resize(1050, 600);
    }

    void TearDown() override
    {
        TabTest::TearDown();
        resources::setFoldersForTests(QString(), QString());
        Clock::resetForTests();
    }

    TabPersuratanView *openTab()
    {
        if (tab) {
            delete tab;
            tab = nullptr;
        }
        // The loads may even finish inside the constructor when the database answers at once.
        tab = new TabPersuratanView(*scope);
        show(tab.data());
        EXPECT_TRUE(waitUntil([&] { return !tab->isLoadingStudents && !tab->isLoadingEmployees; }));
        spin(50);
        return tab;
    }

    template<typename T>
    T *find(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QDialog *openDialog(const char *name)
    {
        // A closed dialog may still wait for its deletion: take the shown one.
        QDialog *found = nullptr;
        waitUntil([&] {
            found = nullptr;
            for (QDialog *d : window->findChildren<QDialog *>(QString::fromLatin1(name)))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        }, 3000);
        return found;
    }

    void clickRow(QListView *list, const std::function<bool(const QModelIndex &)> &match)
    {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (match(index)) {
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << "row not found";
    }

    QTemporaryDir empty;
    QPointer<TabPersuratanView> tab;
};

TEST_F(LettersTabTest, StartsWithTheSummonsLetterAndDatesRollOverTheYear)
{
    openTab();
    EXPECT_EQ(docText(tab->_judulSuratCtrl), "SURAT PANGGILAN ORANG TUA / WALI (SP)");
    // 31 December: the detail is 2 January of the next year, the number keeps month 12.
    EXPECT_EQ(docText(tab->_hariTanggalCtrl), "2 Januari 2027");
    EXPECT_EQ(docText(tab->_nomorSuratCtrl), "421.5 / 12 / TU / 2026");
    // No students: only "Semua Kelas", the note, no card.
    EXPECT_EQ(tab->classOptions, QStringList{"Semua Kelas"});
    EXPECT_TRUE(find<QLabel>("noStudentsNote")->isVisible());
    EXPECT_FALSE(find<QWidget>("studentCard")->isVisible());
    screenshot("letters_initial.png");
}

TEST_F(LettersTabTest, ChoosingABuiltInKindKeepsTheHeadingAndFollowsItsDescriptor)
{
    openTab();
    auto *kinds = find<QListView>("letterKindList");
    ASSERT_TRUE(kinds->isVisible());
    find<QPlainTextEdit>("penerimaField")->setPlainText("Kepada Yth. Bapak Budi");
    clickRow(kinds, [](const QModelIndex &i) { return i.data().toString() == "Surat Keterangan Siswa Aktif"; });
    EXPECT_EQ(tab->currentTemplateKey, "surat_aktif");
    EXPECT_EQ(docText(tab->_judulSuratCtrl), "SURAT KETERANGAN SISWA AKTIF");
    EXPECT_EQ(docText(tab->_penerimaHeadingCtrl), "Kepada Yth. Bapak Budi");
    // No descriptor: two signers and the target of the tabs.
    EXPECT_FALSE(tab->_isSingleSigner());
    QTest::mouseClick(find<QPushButton>("targetUmum"), Qt::LeftButton);
    EXPECT_TRUE(find<QWidget>("generalPart")->isVisible());

    clickRow(kinds, [](const QModelIndex &i) { return i.data().toString() == "Surat Undangan / Dinas Resmi TU"; });
    // "surat_dinas" follows descriptor 1: one signer, target umum that the tabs cannot leave.
    EXPECT_TRUE(tab->_isSingleSigner());
    QTest::mouseClick(find<QPushButton>("targetSiswa"), Qt::LeftButton);
    EXPECT_EQ(tab->_activeTargetType(), LetterTargetType::umum);
    EXPECT_TRUE(find<QPushButton>("targetUmum")->isChecked());
    EXPECT_FALSE(find<QWidget>("twoSignerBlock")->isVisible());
    EXPECT_TRUE(find<QWidget>("oneSignerBlock")->isVisible());
}

TEST_F(LettersTabTest, StudentPickerFiltersByClassAndShowsTheCard)
{
    insertStudent("Budi", "9A", 11);
    insertStudent("Ani", "9A", 12);
    insertStudent("Citra", "8B", 13);
    insertStudent("Dodi", "", 14);
    insertStudent("Eko", "9A", 15, false);
    await(db().insert(QStringLiteral("student_achievements"),
                      {{"student_id", 2}, {"achievement_name", "Juara Catur"}, {"rank", "1"}, {"year", "2026"}}));
    openTab();
    EXPECT_EQ(tab->classOptions, (QStringList{"Semua Kelas", "8B", "9A"}));
    ASSERT_EQ(tab->allStudents.size(), 4);
    // First by class then name: "" < "8B" < "9A".
    EXPECT_EQ(tab->selectedStudent->name, "Dodi");

    auto *classBox = find<QComboBox>("classFilterBox");
    classBox->setCurrentIndex(2);
    Q_EMIT classBox->activated(2);
    auto *picker = find<QComboBox>("studentPicker");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), "Ani (9A)");
    EXPECT_EQ(tab->selectedStudent->name, "Ani");
    EXPECT_TRUE(waitUntil([&] { return tab->studentAchievement.has_value(); }));
    EXPECT_TRUE(find<QLabel>("achievementBadge")->text().contains("Prestasi: Juara Catur (1)"));
    EXPECT_TRUE(find<QLabel>("studentCardText")->text().contains("Orang Tua: Ortu Ani"));
    EXPECT_EQ(find<QLabel>("studentCardText")->textFormat(), Qt::PlainText);

    picker->setCurrentIndex(1);
    Q_EMIT picker->activated(1);
    EXPECT_EQ(tab->selectedStudent->name, "Budi");
    EXPECT_TRUE(waitUntil([&] { return !tab->studentAchievement.has_value(); }));
    screenshot("letters_student.png");
}

// The tab reads the whole register once per change, not per visit: a visit
// after a change anywhere must still show it, one without a change the same.
TEST_F(LettersTabTest, EveryVisitShowsTheRegisterAsItIsNow)
{
    insertStudent("Budi", "9A", 11);
    struct Case
    {
        const char *what;
        std::function<void()> change;
        QStringList names;
    };
    const std::vector<Case> cases{
        {"first visit", [] {}, {"Budi"}},
        {"again, nothing changed", [] {}, {"Budi"}},
        {"a student added", [] { insertStudent("Ani", "9A", 12); }, {"Ani", "Budi"}},
        {"a student left",
         [] { await(db().update("students", {{"is_active", 0}}, "name = ?", {QStringLiteral("Budi")})); }, {"Ani"}},
        {"the register emptied", [] { await(db().execute("DELETE FROM students")); }, {}},
    };
    for (const Case &c : cases) {
        c.change();
        openTab();
        QStringList names;
        for (const StudentModel &s : tab->allStudents)
            names << s.name;
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(find<QComboBox>("studentPicker")->count(), c.names.size()) << c.what;
    }
}

TEST_F(LettersTabTest, StaffPickerAndSignersFromTheSession)
{
    insertEmployee("Siti", "");
    insertEmployee("Agus", "Guru Mapel");
    openTab();
    QTest::mouseClick(find<QPushButton>("targetGuru"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !tab->isLoadingEmployees; }));
    auto *picker = find<QComboBox>("employeePicker");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(1), "Siti (Guru / GTK)");
    EXPECT_EQ(tab->selectedEmployee->name, "Agus");
    EXPECT_TRUE(find<QLabel>("employeeCardText")->text().contains("Jabatan: Guru Mapel"));
    // No profile and no user name: the sample signers stay.
    EXPECT_EQ(docText(tab->_signerRightNameCtrl), "Petugas Tata Usaha");
}

TEST_F(LettersTabTest, AppliesAServerTemplateFromTheListAndFollowsItsDescriptor)
{
    insertTemplate("Surat Tugas Guru", "Surat Perintah Tugas", "Surat Tugas & SK", "09_surat_tugas");
    insertTemplate("Undangan Rapat", "Undangan Rapat Komite", "Undangan", "undangan_rapat.html");
    openTab();
    ASSERT_TRUE(waitUntil([&] { return find<QListView>("templateList")->isVisible(); }));
    EXPECT_FALSE(find<QListView>("letterKindList")->isVisible());
    auto *list = find<QListView>("templateList");
    clickRow(list, [](const QModelIndex &i) { return i.data().toString() == "Surat Tugas Guru"; });
    EXPECT_EQ(tab->currentTemplateKey, "Surat Tugas Guru");
    ASSERT_TRUE(tab->appliedTemplate.has_value());
    EXPECT_EQ(tab->_activeTargetType(), LetterTargetType::guru);
    EXPECT_EQ(tab->_activeLayout(), LetterLayoutType::tugas);
    EXPECT_EQ(docText(tab->_judulSuratCtrl), "SURAT PERINTAH TUGAS");
    EXPECT_TRUE(find<QWidget>("employeePart")->isVisible());

    // The search keeps names and titles in any case.
    auto *search = find<QLineEdit>("templateSearch");
    QTest::keyClicks(search, "KOMITE");
    EXPECT_EQ(list->model()->rowCount(), 2); // one header, one template
    QTest::keyClicks(search, "x");
    EXPECT_TRUE(find<QLabel>("noTemplatesNote")->isVisible());
}

TEST_F(LettersTabTest, SavedWordingIsRestoredOnTheNextVisitAndResetBringsTheBuiltInBack)
{
    openTab();
    find<QPlainTextEdit>("pembukaField")->setPlainText("Pembuka milik kantor {{nama_sekolah}}");
    auto *size = find<QComboBox>("fontSizeBox");
    const int at = size->findText("12 pt");
    size->setCurrentIndex(at);
    Q_EMIT size->activated(at);
    QTest::mouseClick(find<QPushButton>("saveTemplateButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar("Template surat berhasil disimpan & dicatat ke BUKU AGENDA."));
    const Rows entries = await(db().query(QStringLiteral("correspondence")));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().value("subject").toString(), "SURAT PANGGILAN ORANG TUA / WALI (SP)");
    EXPECT_EQ(entries.first().value("reference_number").toString(), "421.5 / 12 / TU / 2026");

    openTab();
    EXPECT_TRUE(waitUntil([&] { return docText(tab->_pembukaCtrl) == "Pembuka milik kantor {{nama_sekolah}}"; }));
    EXPECT_DOUBLE_EQ(tab->fontSize, 12.0);
    EXPECT_EQ(find<QComboBox>("fontSizeBox")->currentText(), "12 pt");

    QTest::mouseClick(find<QPushButton>("resetTemplateButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar("Template surat dikembalikan ke format bawaan sistem."));
    EXPECT_TRUE(docText(tab->_pembukaCtrl).startsWith("Dengan hormat, sehubungan dengan evaluasi"));
    openTab();
    EXPECT_TRUE(docText(tab->_pembukaCtrl).startsWith("Dengan hormat, sehubungan dengan evaluasi"));
}

TEST_F(LettersTabTest, AStoredSizeOutsideTheListStillShows)
{
    await(db().insert(QStringLiteral("app_settings"),
                      {{"key", "word_custom_template_surat_panggilan"}, {"value", R"({"font_size":13.5})"}}));
    openTab();
    EXPECT_TRUE(waitUntil([&] { return tab->fontSize == 13.5; }));
    EXPECT_EQ(find<QComboBox>("fontSizeBox")->currentText(), "13.5 pt");
}

TEST_F(LettersTabTest, ARibbonCatalogueRequestOpensOnceAndNotOnTheNextVisit)
{
    insertTemplate("Surat Edaran Libur", "Edaran Libur Semester", "Edaran", "06_edaran.html");
    letters().openCatalogModal();
    openTab();
    QDialog *catalog = openDialog("templateCatalogDialog");
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(waitUntil([&] { return catalog->findChild<QLabel *>("catalogCount")->text().contains("(1 template)"); }));
    auto *list = catalog->findChild<QListView *>("catalogList");
    clickRow(list, [](const QModelIndex &i) { return i.data().toString() == "Surat Edaran Libur"; });
    EXPECT_TRUE(waitForSnackbar("Template \"Surat Edaran Libur\" berhasil diterapkan ke editor."));
    EXPECT_EQ(tab->currentTemplateKey, "Surat Edaran Libur");
    EXPECT_EQ(docText(tab->_judulSuratCtrl), "EDARAN LIBUR SEMESTER");

    openTab();
    spin(200);
    EXPECT_EQ(openDialog("templateCatalogDialog"), nullptr);
}

TEST_F(LettersTabTest, TheDraftAssistantWritesTheLetterAndSwitchesToEditing)
{
    insertStudent("Budi", "9A", 11);
    letters().triggerAiDraft();
    openTab();
    QDialog *dialog = openDialog("aiDraftDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit *>("aiRecipientField")->text(), "Bapak/Ibu Orang Tua / Wali dari Budi");
    auto *purpose = dialog->findChild<QComboBox *>("aiPurposeBox");
    purpose->setCurrentIndex(3);
    Q_EMIT purpose->activated(3);
    EXPECT_EQ(dialog->findChild<QLineEdit *>("aiRecipientField")->text(), "Kepada Pihak yang Berkepentingan");
    dialog->findChild<QPlainTextEdit *>("aiInstructionField")->clear();
    QTest::mouseClick(dialog->findChild<QPushButton *>("aiGenerate"), Qt::LeftButton);
    EXPECT_TRUE(waitForSnackbar("Draf surat berhasil disusun oleh Draf AI!"));
    EXPECT_TRUE(tab->isEditorMode);
    EXPECT_EQ(docText(tab->_judulSuratCtrl), "SURAT KETERANGAN SISWA AKTIF");
    EXPECT_EQ(docText(tab->_nomorSuratCtrl), "421.3 / 112 / TU / 2026");
    EXPECT_EQ(docText(tab->_keperluanCtrl),
              "Kelengkapan Administrasi Kedinasan, Tunjangan Anak, dan Beasiswa Pendidikan");
    EXPECT_TRUE(docText(tab->_pembukaCtrl).contains(sample_values::school().name));
}

TEST_F(LettersTabTest, ChipsInsertAtTheCaretWithoutTakingFocus)
{
    openTab();
    QTest::mouseClick(find<QPushButton>("modeEditor"), Qt::LeftButton);
    auto *row = find<QWidget>("variableRow");
    ASSERT_TRUE(row->isVisible());
    const auto chips = row->findChildren<Chip *>("variableChip");
    ASSERT_EQ(chips.size(), 12);
    auto *field = find<QPlainTextEdit>("waktuField");
    field->setFocus();
    QTest::mouseClick(field->viewport(), Qt::LeftButton);
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(5); // after "09.00"
    field->setTextCursor(cursor);
    QTest::mouseClick(chips.at(8), Qt::LeftButton); // {{keperluan}}
    EXPECT_EQ(docText(tab->_waktuCtrl), "09.00{{keperluan}} - Selesai");
    EXPECT_TRUE(field->hasFocus());
    screenshot("letters_editing.png");

    QTest::mouseClick(find<QPushButton>("modePreview"), Qt::LeftButton);
    EXPECT_FALSE(row->isVisible());
    // The preview fills it in: "keperluan" comes after "waktu" among the variables.
    EXPECT_TRUE(find<LetterPagePreview>("letterPreview")->shownText().contains(
        "09.00" + docText(tab->_keperluanCtrl) + " - Selesai"));
}

TEST_F(LettersTabTest, AnEmptyCatalogueSaysSoAndADownloadOfNothingIsAFailure)
{
    openTab();
    QTest::mouseClick(find<QPushButton>("catalogLink"), Qt::LeftButton);
    QDialog *catalog = openDialog("templateCatalogDialog");
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(catalog->findChild<QLabel *>("catalogCount")->text(),
              "Dikelompokkan berdasarkan kategori tata naskah dinas (0 template)");
    EXPECT_TRUE(catalog->findChild<QLabel *>("catalogEmpty")->isVisible());
    // No server and no bundled files: nothing is stored.
    QTest::mouseClick(catalog->findChild<QPushButton *>("catalogDownload"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar("Gagal mengunduh template: "));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    EXPECT_TRUE(waitUntil([&] { return !tab->isSyncingTemplates; }));
    EXPECT_TRUE(catalog->findChild<QPushButton *>("catalogDownload")->isEnabled());
    EXPECT_FALSE(tab->appliedTemplate.has_value());
}

TEST_F(LettersTabTest, CatalogueFiltersBySearchAndCategoryAndStartsAfreshEachTime)
{
    insertTemplate("Surat Edaran Libur", "Edaran Libur Semester", "Edaran", "06_edaran.html");
    insertTemplate("Undangan Rapat", "Undangan Rapat", "Undangan", "undangan.html");
    TemplateModel bare;
    bare.name = QStringLiteral("Pengantar Berkas");
    bare.category = QStringLiteral("Edaran");
    QVariantMap row = bare.toMap();
    row.remove(QStringLiteral("id"));
    await(db().insert(QStringLiteral("templates"), row));
    openTab();
    ASSERT_TRUE(waitUntil([&] { return letters().templates().size() == 3; }));

    QTest::mouseClick(find<QPushButton>("catalogLink"), Qt::LeftButton);
    QDialog *catalog = openDialog("templateCatalogDialog");
    ASSERT_NE(catalog, nullptr);
    auto *list = catalog->findChild<QListView *>("catalogList");
    auto *search = catalog->findChild<QLineEdit *>("catalogSearch");
    auto *category = catalog->findChild<QComboBox *>("catalogCategory");
    EXPECT_EQ(category->count(), 3); // "Semua Kategori", "Edaran", "Undangan"
    const auto subtitleOf = [&](const QString &name) {
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QModelIndex i = list->model()->index(r, 0);
            if (i.data().toString() == name)
                return i.data(Qt::UserRole + 3).toString();
        }
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(subtitleOf("Surat Edaran Libur"), "Edaran Libur Semester");
    EXPECT_EQ(subtitleOf("Undangan Rapat"), "undangan.html"); // title equals the name: the file
    EXPECT_EQ(subtitleOf("Pengantar Berkas"), "");

    QTest::keyClicks(search, "LIBUR"); // the title, in capitals
    EXPECT_EQ(list->model()->rowCount(), 2);
    search->clear();
    Q_EMIT search->textEdited(QString());
    category->setCurrentIndex(category->findText("Edaran"));
    Q_EMIT category->activated(category->currentIndex());
    EXPECT_EQ(list->model()->rowCount(), 3); // one group of two
    QTest::keyClicks(search, "berkas");
    EXPECT_EQ(list->model()->rowCount(), 2);
    QTest::keyClicks(search, "z");
    EXPECT_TRUE(catalog->findChild<QLabel *>("catalogEmpty")->isVisible());
    catalog->reject();
    spin(50);

    QTest::mouseClick(find<QPushButton>("catalogLink"), Qt::LeftButton);
    catalog = openDialog("templateCatalogDialog");
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(catalog->findChild<QLineEdit *>("catalogSearch")->text().isEmpty());
    EXPECT_EQ(catalog->findChild<QComboBox *>("catalogCategory")->currentText(), "Semua Kategori");
}

TEST_F(LettersTabTest, EveryInputAndButtonHasAnAccessibleName)
{
    openTab();
    QStringList unnamed;
    for (QWidget *w : tab->findChildren<QWidget *>()) {
        const bool input = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QListView *>(w);
        // Qt's own parts of a combo box popup or a field's icon are not ours to name.
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (!input || cls == "QComboBoxListView" || cls == "QLineEditIconButton")
            continue;
        if (w->accessibleName().isEmpty() && !qobject_cast<QAbstractButton *>(w))
            unnamed << w->objectName() + QLatin1Char(':') + QString::fromLatin1(w->metaObject()->className());
        else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->accessibleName().isEmpty() && b->text().isEmpty())
            unnamed << w->objectName() + QLatin1Char(':') + QString::fromLatin1(w->metaObject()->className());
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}

TEST_F(LettersTabTest, ALoadThatEndsAfterTheTabIsGoneChangesNothing)
{
    insertStudent("Budi", "9A", 11);
    auto *early = new TabPersuratanView(*scope);
    QPointer<TabPersuratanView> guard(early);
    delete early;
    spin(300);
    EXPECT_TRUE(guard.isNull());
}

} // namespace
