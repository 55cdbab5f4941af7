/*
 * Drives the letters tab with mouse, key and signal events and checks what a clerk would then see:
 * fields, pickers, dialogs, snackbars and the draft behind them. A test first stores its rows in
 * the local database, then openTab builds a new view and waits for its registers, and the
 * assertions look widgets up by object name. Loads and saves finish later than the call that
 * starts them, so results are polled for rather than read at once. Opening the tab again stands
 * for a later visit, which separates what is stored from what lives in the view. The canvas tests
 * reuse that fixture with the editing page switched on, and measure fonts, alignment and field
 * heights there.
 */
#include "views/tab_fixture.h"

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "core/support/resource_paths.h"
#include "models/employee_model.h"
#include "models/student_model.h"
#include "models/template_model.h"
#include "views/letters/letter_list_views.h"
#include "views/letters/letter_page_view.h"
#include "views/letters/tab_persuratan_view.h"
#include "views/letters/letter_fields.h"
#include "services/letter_sample_values.h"
#include "widgets/chip.h"
#include "widgets/theme.h"

#include <QSignalSpy>

#include <cmath>
#include <functional>

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <vector>

using namespace velto;
using namespace velto::test;

namespace {

// The database is asked for anew on each call, so no reference outlives the test that fetched it.
Database &db()
{
    return *await(LocalDatabase::database());
}

// The other texts derive from the name, so a test can predict them: "Ani" gets NIS "NIS-Ani" and
// the parent "Ortu Ani". An empty class name is a valid input, and active = false stores a student
// the picker must leave out.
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
    // The model has no id of its own yet. Without the key the database numbers the rows in order
    // of insertion, which lets a test refer to the second student as 2.
    row.remove(QStringLiteral("id"));
    // Waiting for the insert puts the row in place before the caller goes on to open the tab.
    await(db().insert(QStringLiteral("students"), row));
}

// The employees share one NIP, so tests tell them apart by name. An empty position is allowed and
// shows the picker's fallback wording.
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

// Stores the database row alone: the file is just a name here, given with or without its
// extension, and nothing is written to disk.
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


// Gives each test a window, a fixed clock, empty resource folders and a server that does not
// answer, so the content shown comes from the code's defaults and the rows the test inserts. The
// current view is held in a QPointer, which turns null if the view is destroyed elsewhere, so
// openTab cannot delete it twice.
class LettersTabTest : public TabTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the window resized below has to exist by then.
        TabTest::SetUp();
        // No templates unless a test stores some: no server, no bundled files.
        resources::setFoldersForTests(empty.path(), empty.path());
        useServer(deadServer());
        // The last day of a year shows two date rules at once: an offset of two days lands in
        // 2027, while letter numbers still carry month 12, or XII, and 2026.
        Clock::setForTests(QDateTime(QDate(2026, 12, 31), QTime(9, 0)));
        // The tab's share of the smallest main window.
        window->resize(1050, 600);
    }

    // The folders and the clock are overrides outside the fixture, so they would leak into the
    // next test if left set. They are put back after the base has finished, so whatever it still
    // runs while closing sees the same values.
    void TearDown() override
    {
        TabTest::TearDown();
        resources::setFoldersForTests(QString(), QString());
        Clock::resetForTests();
    }

    // One call is one visit: the earlier view is destroyed and a new one built on the same scope.
    // What still shows afterwards must come from the scope or the database. Widget pointers taken
    // from the earlier view are dead after this call and must be looked up again.
    TabPersuratanView *openTab()
    {
        if (tab) {
            // A direct delete rather than deleteLater, so the old view's children are gone before
            // find searches the window; otherwise the same object name could match a widget of the
            // previous visit.
            delete tab;
            tab = nullptr;
        }
        // The loads may even finish inside the constructor when the database answers at once.
        tab = new TabPersuratanView(*scope);
        show(tab.data());
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
        // cannot be used in a function that returns a pointer.
        EXPECT_TRUE(waitUntil([&] { return letterRegistersLoaded(tab); }));
        // Gives events queued by the loads, such as layout changes, a turn before the test reads
        // or clicks.
        spin(50);
        return tab;
    }

    // Searches the whole window and not just the tab, at any depth. Most callers use the result at
    // once, so the widget must exist already: parts that are built when first shown need the click
    // that shows them beforehand. A wrong name is reported by that name.
    template<typename T>
    T *find(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Uses the shared helper instead of find because the editing page and the signer form may not
    // have been made yet. The canvas tests, which open that page themselves, can use find.
    QPlainTextEdit *textField(const char *name) { return letterTextField(window.get(), name); }

    // A text field of the page or the signer form as the clerk reads it.
    QString fieldText(const char *name) { return textField(name)->toPlainText(); }

    // The items come in the order shown, so comparing the list checks the sorting as well as the
    // content.
    QStringList comboItems(const char *name)
    {
        QStringList items;
        auto *box = find<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    // The name on a person's card, its first line.
    QString cardName(const char *card) { return find<QLabel>(card)->text().section(QLatin1Char('\n'), 0, 0); }

    // Returns the first checked button in the order siswa, guru, umum. A result of umum therefore
    // also proves that the other two are not checked.
    LetterTargetType checkedTarget()
    {
        const std::pair<const char *, LetterTargetType> tabs[] = {
            {"targetSiswa", LetterTargetType::siswa}, {"targetGuru", LetterTargetType::guru}, {"targetUmum", LetterTargetType::umum}};
        for (const auto &[name, target] : tabs)
            if (find<QPushButton>(name)->isChecked())
                return target;
        // The failure is already recorded here; the value returned afterwards merely satisfies the
        // return type.
        ADD_FAILURE() << "no target checked";
        return LetterTargetType::siswa;
    }

    // Each signature block is made when first shown.
    bool isSingleSigner()
    {
        // Plain findChild and not find: a block that has not been made yet is a valid answer,
        // meaning "not a single signer", and find would count it as a failure.
        auto *one = window->findChild<QWidget *>(QStringLiteral("oneSignerBlock"));
        return one && one->isVisible();
    }

    // Polls until a visible dialog of that name turns up or the limit of 3000 runs out, then
    // returns null. Tests use both outcomes: a pointer to work with, or null as proof that no
    // dialog opened, which costs the full wait.
    QDialog *openDialog(const char *name)
    {
        // A closed dialog may still wait for its deletion: take the shown one.
        QDialog *found = nullptr;
        waitUntil([&] {
            // Cleared on each poll, so a dialog seen in an earlier round that has since closed is
            // not handed back.
            found = nullptr;
            for (QDialog *d : window->findChildren<QDialog *>(QString::fromLatin1(name)))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        }, 3000);
        return found;
    }

    // Clicks the first row the predicate accepts. Group headers are rows too, so the predicate has
    // to match on the text of the entry itself.
    void clickRow(QListView *list, const std::function<bool(const QModelIndex &)> &match)
    {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (match(index)) {
                // The row must be scrolled into view first: visualRect is given in viewport
                // coordinates, and for a row out of sight its centre would lie outside the area
                // that can be clicked. Item views take their mouse events on the viewport, hence
                // the target of the click.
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
    EXPECT_EQ(fieldText("judulField"), "SURAT PANGGILAN ORANG TUA / WALI (SP)");
    // 31 December: the detail is 2 January of the next year, the number keeps month 12.
    EXPECT_EQ(fieldText("hariTanggalField"), "2 Januari 2027");
    // The kind's example number is only the field's placeholder until the letter has its own.
    EXPECT_EQ(fieldText("nomorField"), "");
    EXPECT_EQ(textField("nomorField")->placeholderText(), "421.5 / 12 / TU / 2026");
    // No students: only "Semua Kelas", the note, no card.
    EXPECT_EQ(comboItems("classFilterBox"), QStringList{"Semua Kelas"});
    EXPECT_TRUE(find<QLabel>("noStudentsNote")->isVisible());
    // The card is there but hidden. Looking it up through find also checks that it exists.
    EXPECT_FALSE(find<QWidget>("studentCard")->isVisible());
    screenshot("letters_initial.png");
}

// The person's lines take room on the sheet, their margins with them, only
// while the letter has some.
TEST_F(LettersTabTest, TheSheetKeepsRoomForIdentityLinesOnlyWhileItHasSome)
{
    openTab();
    // A kind that leaves the target to the tabs.
    clickRow(find<QListView>("letterKindList"),
             [](const QModelIndex &i) { return i.data().toString() == "Surat Keterangan Siswa Aktif"; });
    QTest::mouseClick(find<QPushButton>("targetUmum"), Qt::LeftButton);
    auto *recipient = find<QLineEdit>("generalRecipientField");
    // Emptied by keyboard and not with setText, because QLineEdit emits textEdited for the user's
    // own edits but not for text set by code.
    recipient->selectAll();
    QTest::keyClick(recipient, Qt::Key_Delete);
    // Layout changes travel as posted events, and handling one can post another for the parent. A
    // few rounds settle the positions read next without running unrelated work from the event
    // loop.
    const auto laidOut = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    laidOut();
    auto *heading = find<QLabel>("previewHeading");
    auto *opening = find<QLabel>("previewOpening");
    auto *line = find<QLabel>("identityLine1");
    QWidget *body = opening->parentWidget();
    // Maps a widget's corner into the one common parent, so the y values compare directly even if
    // the labels sit in different nested layouts.
    const auto at = [body](QWidget *w) { return w->mapTo(body, QPoint()); };
    ASSERT_TRUE(heading->isVisible());
    // No recipient: no lines, and the opening follows the heading at once.
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(at(opening).y(), at(heading).y() + heading->height());

    QTest::keyClicks(recipient, "Kepala Dinas Pendidikan");
    laidOut();
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "Kepala Dinas Pendidikan");
    EXPECT_EQ(at(line).x(), at(heading).x() + 18);
    EXPECT_EQ(at(line).y(), at(heading).y() + heading->height() + 4);
    // Ends up as the bottom edge of the last visible line, since hidden ones are skipped. With a
    // heading that ends at y 100, the first line starts at 104; if it is the only one and 15 high
    // it ends at 119, and the opening must start at 127.
    int linesEnd = 0;
    for (const char *name : {"identityLine1", "identityLine2", "identityLine3"}) {
        if (auto *shown = find<QLabel>(name); shown->isVisible())
            linesEnd = at(shown).y() + shown->height();
    }
    EXPECT_EQ(at(opening).y(), linesEnd + 8);
}

TEST_F(LettersTabTest, ChoosingABuiltInKindKeepsTheHeadingAndFollowsItsDescriptor)
{
    openTab();
    auto *kinds = find<QListView>("letterKindList");
    ASSERT_TRUE(kinds->isVisible());
    // Written before the kind changes, so that the equality below shows the clerk's heading
    // surviving the switch while the title is replaced.
    textField("penerimaField")->setPlainText("Kepada Yth. Bapak Budi");
    clickRow(kinds, [](const QModelIndex &i) { return i.data().toString() == "Surat Keterangan Siswa Aktif"; });
    EXPECT_EQ(letters().draft().templateKey(), "surat_aktif");
    EXPECT_EQ(fieldText("judulField"), "SURAT KETERANGAN SISWA AKTIF");
    EXPECT_EQ(fieldText("penerimaField"), "Kepada Yth. Bapak Budi");
    // No descriptor: two signers and the target of the tabs.
    EXPECT_FALSE(isSingleSigner());
    QTest::mouseClick(find<QPushButton>("targetUmum"), Qt::LeftButton);
    EXPECT_TRUE(find<QWidget>("generalPart")->isVisible());

    clickRow(kinds, [](const QModelIndex &i) { return i.data().toString() == "Surat Undangan / Dinas Resmi TU"; });
    // "surat_dinas" follows descriptor 1: one signer, target umum that the tabs cannot leave.
    EXPECT_TRUE(isSingleSigner());
    // This click must have no effect, because the kind itself fixes the target.
    QTest::mouseClick(find<QPushButton>("targetSiswa"), Qt::LeftButton);
    EXPECT_EQ(checkedTarget(), LetterTargetType::umum);
    EXPECT_TRUE(find<QPushButton>("targetUmum")->isChecked());
    // The two-signer block was shown before.
    EXPECT_FALSE(find<QWidget>("twoSignerBlock")->isVisible());
    EXPECT_TRUE(find<QWidget>("oneSignerBlock")->isVisible());
}

// Five students go in and four may appear: Eko is inactive. Dodi has no class, so he is listed but
// adds no entry to the class filter.
TEST_F(LettersTabTest, StudentPickerFiltersByClassAndShowsTheCard)
{
    insertStudent("Budi", "9A", 11);
    insertStudent("Ani", "9A", 12);
    insertStudent("Citra", "8B", 13);
    insertStudent("Dodi", "", 14);
    insertStudent("Eko", "9A", 15, false);
    // Student 2 is Ani, the second row inserted above. She alone has an achievement, so the badge
    // must come with her and go with the next choice.
    await(db().insert(QStringLiteral("student_achievements"),
                      {{"student_id", 2}, {"achievement_name", "Juara Catur"}, {"rank", "1"}, {"year", "2026"}}));
    openTab();
    EXPECT_EQ(comboItems("classFilterBox"), (QStringList{"Semua Kelas", "8B", "9A"}));
    ASSERT_EQ(comboItems("studentPicker").size(), 4);
    // First by class then name: "" < "8B" < "9A".
    EXPECT_EQ(cardName("studentCardText"), "Dodi");

    auto *classBox = find<QComboBox>("classFilterBox");
    // Index 2 is "9A" after "Semua Kelas" and "8B". Setting the index in code does not emit
    // activated, which Qt keeps for the user's choice, so the signal is sent by hand. The same
    // pair of lines recurs wherever a test picks from a drop-down.
    classBox->setCurrentIndex(2);
    Q_EMIT classBox->activated(2);
    auto *picker = find<QComboBox>("studentPicker");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), "Ani (9A)");
    EXPECT_EQ(cardName("studentCardText"), "Ani");
    // The badge is polled for because the achievements may arrive after the card has already
    // changed.
    EXPECT_TRUE(waitUntil([&] { return find<QLabel>("achievementBadge")->isVisible(); }));
    EXPECT_TRUE(find<QLabel>("achievementBadge")->text().contains("Prestasi: Juara Catur (1)"));
    EXPECT_TRUE(find<QLabel>("studentCardText")->text().contains("Orang Tua: Ortu Ani"));
    // Plain text keeps names and other stored values from being read as markup by the label.
    EXPECT_EQ(find<QLabel>("studentCardText")->textFormat(), Qt::PlainText);

    picker->setCurrentIndex(1);
    Q_EMIT picker->activated(1);
    EXPECT_EQ(cardName("studentCardText"), "Budi");
    // Budi has no achievement, so Ani's badge must not linger on his card.
    EXPECT_TRUE(waitUntil([&] { return !find<QLabel>("achievementBadge")->isVisible(); }));
    screenshot("letters_student.png");
}

// The tab reads the whole register once per change, not per visit: a visit
// after a change anywhere must still show it, one without a change the same.
TEST_F(LettersTabTest, EveryVisitShowsTheRegisterAsItIsNow)
{
    insertStudent("Budi", "9A", 11);
    // One visit: the change is made first, then the tab is opened, and names holds the expected
    // picker entries in order.
    struct Case
    {
        const char *what;
        std::function<void()> change;
        QStringList names;
    };
    // The cases share one database and build on each other, so their order matters: Budi; Ani and
    // Budi after the insert; Ani alone once Budi is inactive; nobody after the delete.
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
        // Cuts the class off the entry: "Ani (9A)" becomes "Ani".
        for (const QString &item : comboItems("studentPicker"))
            names << item.section(QStringLiteral(" ("), 0, 0);
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(find<QComboBox>("studentPicker")->count(), c.names.size()) << c.what;
    }
}

// The staff counterpart of the student test, with one more step per visit: the employee picker
// belongs to a part that is made when the guru target is chosen.
TEST_F(LettersTabTest, EveryVisitShowsTheStaffRegisterAsItIsNow)
{
    insertEmployee("Siti", "Guru Mapel");
    struct Case
    {
        const char *what;
        std::function<void()> change;
        QStringList names;
    };
    // As with the students, each case starts from what the one before it left in the table.
    const std::vector<Case> cases{
        {"first visit", [] {}, {"Siti"}},
        {"again, nothing changed", [] {}, {"Siti"}},
        {"a teacher added", [] { insertEmployee("Agus", "Guru Mapel"); }, {"Agus", "Siti"}},
        {"a teacher left",
         [] { await(db().update("employees", {{"is_active", 0}}, "name = ?", {QStringLiteral("Siti")})); }, {"Agus"}},
        {"the register emptied", [] { await(db().execute("DELETE FROM employees")); }, {}},
    };
    for (const Case &c : cases) {
        c.change();
        openTab();
        QTest::mouseClick(find<QPushButton>("targetGuru"), Qt::LeftButton);
        // The spinner goes away when the staff list has loaded. isHidden asks about the widget's
        // own state, while isVisible would also be false if just a parent were hidden.
        EXPECT_TRUE(waitUntil([&] { return find<QWidget>("employeeSpinner")->isHidden(); })) << c.what;
        QStringList names;
        for (const QString &item : comboItems("employeePicker"))
            names << item.section(QStringLiteral(" ("), 0, 0);
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST_F(LettersTabTest, StaffPickerAndSignersFromTheSession)
{
    // Siti goes in first and without a position. The checks below thus cover two rules: the picker
    // sorts by name, which puts Agus first and on the card, and an empty position reads "Guru /
    // GTK".
    insertEmployee("Siti", "");
    insertEmployee("Agus", "Guru Mapel");
    openTab();
    QTest::mouseClick(find<QPushButton>("targetGuru"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return find<QWidget>("employeeSpinner")->isHidden(); }));
    auto *picker = find<QComboBox>("employeePicker");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(1), "Siti (Guru / GTK)");
    EXPECT_EQ(cardName("employeeCardText"), "Agus");
    EXPECT_TRUE(find<QLabel>("employeeCardText")->text().contains("Jabatan: Guru Mapel"));
    // No profile and no user name: the sample signers stay.
    EXPECT_EQ(fieldText("signerRightNameField"), "Petugas Tata Usaha");
}

TEST_F(LettersTabTest, AppliesAServerTemplateFromTheListAndFollowsItsDescriptor)
{
    insertTemplate("Surat Tugas Guru", "Surat Perintah Tugas", "Surat Tugas & SK", "09_surat_tugas");
    insertTemplate("Undangan Rapat", "Undangan Rapat Komite", "Undangan", "undangan_rapat.html");
    openTab();
    // The list of templates takes the place of the built-in kinds once stored templates have
    // loaded, so it has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return find<QListView>("templateList")->isVisible(); }));
    EXPECT_FALSE(find<QListView>("letterKindList")->isVisible());
    auto *list = find<QListView>("templateList");
    // Applying the template moves several things together: the draft's key becomes the template's
    // name, the target and the layout follow its descriptor, and the title is shown in capitals.
    clickRow(list, [](const QModelIndex &i) { return i.data().toString() == "Surat Tugas Guru"; });
    EXPECT_EQ(letters().draft().templateKey(), "Surat Tugas Guru");
    ASSERT_TRUE(letters().draft().appliedTemplate().has_value());
    EXPECT_EQ(checkedTarget(), LetterTargetType::guru);
    EXPECT_EQ(letters().draft().layout(), LetterLayoutType::tugas);
    EXPECT_EQ(fieldText("judulField"), "SURAT PERINTAH TUGAS");
    EXPECT_TRUE(find<QWidget>("employeePart")->isVisible());

    // The search keeps names and titles in any case.
    auto *search = find<QLineEdit>("templateSearch");
    // "KOMITE" occurs in the title "Undangan Rapat Komite" but not in a template's name, so a hit
    // shows that titles are searched too, whatever the case.
    QTest::keyClicks(search, "KOMITE");
    EXPECT_EQ(list->model()->rowCount(), 2); // one header, one template
    // keyClicks adds to what is there, so the search is now "KOMITEx" and matches nothing.
    QTest::keyClicks(search, "x");
    EXPECT_TRUE(find<QLabel>("noTemplatesNote")->isVisible());
}

TEST_F(LettersTabTest, SavedWordingIsRestoredOnTheNextVisitAndResetBringsTheBuiltInBack)
{
    openTab();
    // The placeholder in braces is stored as typed. The comparison on the next visit would fail if
    // saving replaced it with the school's name.
    textField("pembukaField")->setPlainText("Pembuka milik kantor {{nama_sekolah}}");
    auto *size = find<QComboBox>("fontSizeBox");
    const int at = size->findText("12 pt");
    size->setCurrentIndex(at);
    Q_EMIT size->activated(at);
    QTest::mouseClick(find<QPushButton>("saveTemplateButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar("Template surat berhasil disimpan & dicatat ke BUKU AGENDA."));
    // Read after the snackbar, which reports that the save has finished; an earlier query could
    // miss the entry.
    const Rows entries = await(db().query(QStringLiteral("correspondence")));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().value("subject").toString(), "SURAT PANGGILAN ORANG TUA / WALI (SP)");
    // The kind's example number is no number: the letter gets its own, and
    // the register holds the number the letter carries.
    EXPECT_EQ(entries.first().value("reference_number").toString(), "421/001/SMK/XII/2026");
    // The register held no entry before this one, and the clock stands in December 2026, which
    // agrees with 001, XII and 2026.
    EXPECT_EQ(fieldText("nomorField"), "421/001/SMK/XII/2026");

    openTab();
    EXPECT_TRUE(waitUntil([&] { return fieldText("pembukaField") == "Pembuka milik kantor {{nama_sekolah}}"; }));
    EXPECT_DOUBLE_EQ(letters().draft().typography().fontSize, 12.0);
    EXPECT_EQ(find<QComboBox>("fontSizeBox")->currentText(), "12 pt");

    QTest::mouseClick(find<QPushButton>("resetTemplateButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar("Template surat dikembalikan ke format bawaan sistem."));
    EXPECT_TRUE(fieldText("pembukaField").startsWith("Dengan hormat, sehubungan dengan evaluasi"));
    // Another visit after the reset shows that the saved wording is gone from storage and not
    // merely from the fields.
    openTab();
    EXPECT_TRUE(fieldText("pembukaField").startsWith("Dengan hormat, sehubungan dengan evaluasi"));
}

TEST_F(LettersTabTest, AStoredSizeOutsideTheListStillShows)
{
    // Stored under the key of the kind a new draft starts with, and before the tab opens, so the
    // view meets it while loading. The JSON carries a size and nothing else.
    await(db().insert(QStringLiteral("app_settings"),
                      {{"key", "word_custom_template_surat_panggilan"}, {"value", R"({"font_size":13.5})"}}));
    openTab();
    EXPECT_TRUE(waitUntil([&] { return find<QComboBox>("fontSizeBox")->currentText() == "13.5 pt"; }));
    EXPECT_EQ(find<QComboBox>("fontSizeBox")->currentText(), "13.5 pt");
}

TEST_F(LettersTabTest, ARibbonCatalogueRequestOpensOnceAndNotOnTheNextVisit)
{
    insertTemplate("Surat Edaran Libur", "Edaran Libur Semester", "Edaran", "06_edaran.html");
    // The request is made while no tab exists. It has to wait in the shared state until a view
    // takes it up, and be used up by that, or the second visit below would open the dialog again.
    letters().openCatalogModal();
    openTab();
    QDialog *catalog = openDialog("templateCatalogDialog");
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(waitUntil([&] { return catalog->findChild<QLabel *>("catalogCount")->text().contains("(1 template)"); }));
    auto *list = catalog->findChild<QListView *>("catalogList");
    // Remembered so that a click on the tile outside its button can be shown to leave the draft
    // alone.
    const QString before = letters().draft().templateKey();
    // The tile itself is no button: only its "Terapkan" applies the template.
    clickRow(list, [](const QModelIndex &i) { return i.data().toString() == "Surat Edaran Libur"; });
    // Leaves time for a wrongly applied template to take effect before the checks that nothing
    // changed.
    spin(50);
    EXPECT_TRUE(catalog->isVisible());
    EXPECT_EQ(letters().draft().templateKey(), before);
    // Looks for one exact hit from the first row on. value(0) gives an invalid index when the list
    // of hits is empty, which the assertion then catches, where at(0) would be out of range.
    const QModelIndex tile = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, "Surat Edaran Libur", 1,
                                                  Qt::MatchExactly).value(0);
    ASSERT_TRUE(tile.isValid());
    // The button is painted by the delegate and is no widget, so it cannot be found by name. Its
    // place is worked out from the tile's rectangle and the list's font.
    const QRect button = TemplateTileDelegate::buttonRect(list->visualRect(tile), list->font(), false);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_TRUE(waitForSnackbar("Template \"Surat Edaran Libur\" berhasil diterapkan ke editor."));
    EXPECT_EQ(letters().draft().templateKey(), "Surat Edaran Libur");
    EXPECT_EQ(fieldText("judulField"), "EDARAN LIBUR SEMESTER");

    openTab();
    // Gives a request that was not used up time to open its dialog, before openDialog looks for
    // one until its own limit.
    spin(200);
    EXPECT_EQ(openDialog("templateCatalogDialog"), nullptr);
}

TEST_F(LettersTabTest, TheDraftAssistantWritesTheLetterAndSwitchesToEditing)
{
    insertStudent("Budi", "9A", 11);
    // Asked for before the tab exists, like the catalogue request: the view must find it waiting
    // when it opens.
    letters().triggerAiDraft();
    openTab();
    QDialog *dialog = openDialog("aiDraftDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit *>("aiRecipientField")->text(), "Bapak/Ibu Orang Tua / Wali dari Budi");
    // A label's "&" reads as "&", not as a shortcut mark.
    QStringList captions;
    // Reads the names through the accessibility interface, as a screen reader does, since the raw
    // label text may hold a mnemonic mark.
    for (QLabel *label : dialog->findChildren<QLabel *>("aiFieldLabel"))
        captions << QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    EXPECT_TRUE(captions.contains("Gaya Bahasa & Karakter Naskah:")) << captions.join(" | ").toStdString();
    EXPECT_TRUE(captions.contains("Poin-Poin Penting & Instruksi Tambahan:")) << captions.join(" | ").toStdString();
    auto *purpose = dialog->findChild<QComboBox *>("aiPurposeBox");
    // The new purpose must also replace the suggested recipient, which until now was derived from
    // the one student in the register.
    purpose->setCurrentIndex(3);
    Q_EMIT purpose->activated(3);
    EXPECT_EQ(dialog->findChild<QLineEdit *>("aiRecipientField")->text(), "Kepada Pihak yang Berkepentingan");
    // With the instructions empty, the draft has to come from the purpose alone.
    dialog->findChild<QPlainTextEdit *>("aiInstructionField")->clear();
    QTest::mouseClick(dialog->findChild<QPushButton *>("aiGenerate"), Qt::LeftButton);
    EXPECT_TRUE(waitForSnackbar("Draf surat berhasil disusun oleh Draf AI!"));
    EXPECT_TRUE(find<QWidget>("wordEditorCanvas")->isVisible());
    EXPECT_EQ(fieldText("judulField"), "SURAT KETERANGAN SISWA AKTIF");
    // The example number of the drafted kind is offered as a placeholder and not entered as the
    // letter's own number.
    EXPECT_EQ(textField("nomorField")->placeholderText(), "421.3 / 112 / TU / 2026");
    EXPECT_EQ(fieldText("keperluanField"),
              "Kelengkapan Administrasi Kedinasan, Tunjangan Anak, dan Beasiswa Pendidikan");
    EXPECT_TRUE(fieldText("pembukaField").contains(sample_values::school().name));
}

TEST_F(LettersTabTest, ChipsInsertAtTheCaretWithoutTakingFocusAndByKeyboard)
{
    openTab();
    QTest::mouseClick(find<QPushButton>("modeEditor"), Qt::LeftButton);
    auto *row = find<QWidget>("variableRow");
    ASSERT_TRUE(row->isVisible());
    const auto chips = row->findChildren<Chip *>("variableChip");
    ASSERT_EQ(chips.size(), 12);
    auto *field = find<QPlainTextEdit>("waktuField");
    field->setFocus();
    // A real click gives the field the caret and focus as a clerk would. Where the caret lands
    // depends on the font, so it is set explicitly right after.
    QTest::mouseClick(field->viewport(), Qt::LeftButton);
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(5); // after "09.00"
    field->setTextCursor(cursor);
    QTest::mouseClick(chips.at(8), Qt::LeftButton); // {{keperluan}}
    EXPECT_EQ(fieldText("waktuField"), "09.00{{keperluan}} - Selesai");
    EXPECT_TRUE(field->hasFocus());
    screenshot("letters_editing.png");

    QTest::mouseClick(find<QPushButton>("modePreview"), Qt::LeftButton);
    EXPECT_FALSE(row->isVisible());
    // The preview fills it in: "keperluan" comes after "waktu" among the variables.
    EXPECT_TRUE(find<LetterPagePreview>("letterPreview")->shownText().contains(
        "09.00" + fieldText("keperluanField") + " - Selesai"));

    // By keyboard: Tab reaches a chip, Space puts its tag where the caret was
    // and gives the field back.
    QTest::mouseClick(find<QPushButton>("modeEditor"), Qt::LeftButton);
    // The caret is still behind the tag put in by the mouse: position 5 plus the 13 characters of
    // "{{keperluan}}" makes 18. The next tag must therefore follow directly.
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    // The focus policy is a set of flags, so the two ways of getting focus are tested one by one.
    // A policy that included clicks would take the focus from the field, against the check made
    // after the mouse click.
    ASSERT_TRUE(chips.at(0)->focusPolicy() & Qt::TabFocus) << "Tab must reach the chips";
    EXPECT_FALSE(chips.at(0)->focusPolicy() & Qt::ClickFocus) << "a click must leave the caret in the field";
    // Stands for arriving by Tab without depending on how many widgets come before the chip.
    chips.at(0)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return chips.at(0)->hasFocus(); }));
    QTest::keyClick(chips.at(0), Qt::Key_Space);
    EXPECT_TRUE(fieldText("waktuField").startsWith("09.00{{keperluan}}" + chips.at(0)->text()))
        << qPrintable(fieldText("waktuField"));
    EXPECT_TRUE(waitUntil([&] { return field->hasFocus(); })) << "back in the field, to go on typing";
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
    // The message may appear before the downloading flag is cleared. The button is checked after
    // that, since a download still running could keep it disabled.
    EXPECT_TRUE(waitUntil([&] { return !letters().isDownloadingTemplates(); }));
    EXPECT_TRUE(catalog->findChild<QPushButton *>("catalogDownload")->isEnabled());
    EXPECT_FALSE(letters().draft().appliedTemplate().has_value());
}

TEST_F(LettersTabTest, CatalogueFiltersBySearchAndCategoryAndStartsAfreshEachTime)
{
    insertTemplate("Surat Edaran Libur", "Edaran Libur Semester", "Edaran", "06_edaran.html");
    insertTemplate("Undangan Rapat", "Undangan Rapat", "Undangan", "undangan.html");
    // Built by hand because insertTemplate takes a title and a file as well; this row leaves both
    // empty to reach the last of the subtitle rules.
    TemplateModel bare;
    bare.name = QStringLiteral("Pengantar Berkas");
    bare.category = QStringLiteral("Edaran");
    QVariantMap row = bare.toMap();
    row.remove(QStringLiteral("id"));
    await(db().insert(QStringLiteral("templates"), row));
    openTab();
    // openTab waits for the letter registers, so the templates get their own wait here. An
    // assertion, because the row counts below make no sense without all three.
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
    // The subtitle is the title where that differs from the name, else the file, else nothing. The
    // three templates take one branch each.
    EXPECT_EQ(subtitleOf("Surat Edaran Libur"), "Edaran Libur Semester");
    EXPECT_EQ(subtitleOf("Undangan Rapat"), "undangan.html"); // title equals the name: the file
    EXPECT_EQ(subtitleOf("Pengantar Berkas"), "");

    QTest::keyClicks(search, "LIBUR"); // the title, in capitals
    // One group header and one template.
    EXPECT_EQ(list->model()->rowCount(), 2);
    search->clear();
    // clear() does not emit textEdited, so the filter is told by hand. Without this, "LIBUR" could
    // go on narrowing the category counted below.
    Q_EMIT search->textEdited(QString());
    category->setCurrentIndex(category->findText("Edaran"));
    Q_EMIT category->activated(category->currentIndex());
    EXPECT_EQ(list->model()->rowCount(), 3); // one group of two
    // Search and category work together: "berkas" is matched in "Pengantar Berkas" while the
    // category stays at "Edaran", leaving one header and one template.
    QTest::keyClicks(search, "berkas");
    EXPECT_EQ(list->model()->rowCount(), 2);
    QTest::keyClicks(search, "z");
    EXPECT_TRUE(catalog->findChild<QLabel *>("catalogEmpty")->isVisible());
    catalog->reject();
    spin(50);

    QTest::mouseClick(find<QPushButton>("catalogLink"), Qt::LeftButton);
    catalog = openDialog("templateCatalogDialog");
    ASSERT_NE(catalog, nullptr);
    // The search text and the category belong to one opening of the dialog and must not carry over
    // to the next.
    EXPECT_TRUE(catalog->findChild<QLineEdit *>("catalogSearch")->text().isEmpty());
    EXPECT_EQ(catalog->findChild<QComboBox *>("catalogCategory")->currentText(), "Semua Kategori");
}

TEST_F(LettersTabTest, EveryInputAndButtonHasAnAccessibleName)
{
    openTab();
    // The editing page and the signers' form too: opening the editor makes them.
    textField("judulField");
    // And the staff part: choosing its target makes it.
    QTest::mouseClick(find<QPushButton>("targetGuru"), Qt::LeftButton);
    ASSERT_NE(find<QComboBox>("employeePicker"), nullptr);
    // Collects the offenders instead of failing at the first, so one run names them all.
    QStringList unnamed;
    // Covers only widgets that exist at this moment, which is why the parts made on demand were
    // opened above. A new part of that kind needs its own step there.
    for (QWidget *w : tab->findChildren<QWidget *>()) {
        const bool input = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QListView *>(w);
        // Qt's own parts of a combo box popup or a field's icon are not ours to name.
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (!input || cls == "QComboBoxListView" || cls == "QLineEditIconButton")
            continue;
        // A button may be known by its visible text, so it counts as unnamed only when both that
        // and its accessible name are empty. The other inputs need an explicit accessible name.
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
    // Built directly and not through openTab, which would wait for the loads. Here the view has to
    // go while they may still be under way.
    auto *early = new TabPersuratanView(*scope);
    QPointer<TabPersuratanView> guard(early);
    delete early;
    // Lets loads that outlived the view deliver their results; a callback that still used the
    // deleted view would do its harm here.
    spin(300);
    EXPECT_TRUE(guard.isNull());
}

} // namespace

namespace {

// The height the text needs at the field's width, measured apart from the
// field's own sizing: each paragraph laid out with the field's font.
qreal neededTextHeight(const QPlainTextEdit *field, int *lines = nullptr)
{
    const QTextDocument *doc = field->document();
    // The document keeps its margin on both sides: a viewport 300 wide with a margin of 4 leaves
    // 292 for the text.
    const qreal width = field->viewport()->width() - 2 * doc->documentMargin();
    qreal height = 0;
    int count = 0;
    for (const QString &paragraph : doc->toPlainText().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, doc->defaultFont());
        // The option carries the wrap mode and the alignment, so lines break here by the same
        // rules as in the field.
        layout.setTextOption(doc->defaultTextOption());
        layout.beginLayout();
        // createLine gives an invalid line once the paragraph is used up. An empty paragraph still
        // yields one line, so blank lines count towards the height.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Adds the font's leading to line.height(), which Qt leaves out unless asked.
            line.setLeadingIncluded(true);
            // Setting the width is what breaks the text, so it has to come before the height is
            // read.
            line.setLineWidth(width);
            height += line.height();
            ++count;
        }
        layout.endLayout();
    }
    // The line count is optional; callers that need just the height leave the pointer null.
    if (lines)
        *lines = count;
    return height;
}

// Adds the editing page to the letters fixture. The accessors look fields up with find, so
// openCanvas has to run before them, and again after each new visit.
class LettersCanvasTest : public LettersTabTest
{
protected:
    void openCanvas()
    {
        openTab();
        QTest::mouseClick(find<QPushButton>("modeEditor"), Qt::LeftButton);
        spin(50);
        // An ASSERT in a helper leaves the helper but not the test that called it, so the test
        // goes on after a failure here.
        ASSERT_TRUE(find<QWidget>("wordEditorCanvas")->isVisible());
    }

    QPlainTextEdit *field(const char *name) { return find<QPlainTextEdit>(name); }
    // Reads the document's default option, which covers the whole text, and not the format of a
    // single block.
    Qt::Alignment alignment(const char *name) { return field(name)->document()->defaultTextOption().alignment(); }
    // What the field draws with.
    QFont drawn(const char *name) { return field(name)->document()->defaultFont(); }
};

TEST_F(LettersCanvasTest, TheCanvasUsesTheLetterStyles)
{
    openCanvas();
    const struct {
        const char *field;
        int pixels;
        bool bold;
        bool underline;
        Qt::Alignment align;
    } styles[] = {
        {"judulField", 12, true, true, Qt::AlignHCenter},
        {"nomorField", 10, false, false, Qt::AlignLeft}, // right after its centred "Nomor: "
        {"penerimaField", 11, false, false, Qt::AlignLeft}, // 10.5 px, rounded
        {"hariTanggalField", 11, true, false, Qt::AlignLeft},
        {"waktuField", 11, false, false, Qt::AlignLeft},
        {"tempatField", 11, false, false, Qt::AlignLeft},
        {"keperluanField", 11, true, false, Qt::AlignLeft},
        // The body style: 11 px, plain, justified.
        {"pembukaField", 11, false, false, Qt::AlignJustify},
        {"penutupField", 11, false, false, Qt::AlignJustify},
    };
    for (const auto &s : styles) {
        const QFont f = drawn(s.field);
        EXPECT_EQ(f.family(), "Times New Roman") << s.field;
        EXPECT_EQ(f.pixelSize(), s.pixels) << s.field;
        EXPECT_EQ(f.bold(), s.bold) << s.field;
        EXPECT_EQ(f.underline(), s.underline) << s.field;
        EXPECT_FALSE(f.italic()) << s.field;
        // An alignment can also hold vertical flags, so the horizontal part is masked out. The
        // cast to int makes failures print as numbers.
        EXPECT_EQ(int(alignment(s.field) & Qt::AlignHorizontal_Mask), int(s.align)) << s.field;
    }
    // The number and the heading sit on the sheet without a box around them.
    for (const char *name : {"nomorField", "penerimaField"}) {
        // The viewport's rectangle inside the field shows what a frame or margin takes away:
        // nothing above, and at most 2 px in height altogether.
        const QRect inner = field(name)->viewport()->geometry();
        EXPECT_EQ(inner.top(), 0) << name;
        EXPECT_LE(field(name)->height() - inner.height(), 2) << name;
    }
    EXPECT_EQ(field("nomorField")->palette().color(QPalette::Text), theme::palette().onSurfaceVariant);
}

TEST_F(LettersCanvasTest, TheToolbarActsOnTheParagraphBeingEdited)
{
    openCanvas();
    auto *opening = field("pembukaField");
    opening->setFocus();
    const struct {
        const char *button;
        std::function<bool(const QFont &)> on;
    } toggles[] = {
        {"boldToggle", [](const QFont &f) { return f.bold(); }},
        {"italicToggle", [](const QFont &f) { return f.italic(); }},
        {"underlineToggle", [](const QFont &f) { return f.underline(); }},
    };
    for (const auto &t : toggles) {
        // The first loop leaves its buttons pressed, so each later check runs on top of the
        // earlier styles and all three are on when it ends.
        QTest::mouseClick(find<QToolButton>(t.button), Qt::LeftButton);
        EXPECT_TRUE(t.on(drawn("pembukaField"))) << t.button;
        // The opening and the closing share one body style, so a change made while editing the one
        // must show in the other.
        EXPECT_TRUE(t.on(drawn("penutupField"))) << t.button;
        // Other texts keep their fixed style.
        EXPECT_FALSE(t.on(drawn("waktuField"))) << t.button;
    }
    // The three combine; pressing again turns each off.
    const QFont all = drawn("pembukaField");
    EXPECT_TRUE(all.bold() && all.italic() && all.underline());
    screenshot("letters_canvas_bold_italic_underline.png");
    for (const auto &t : toggles) {
        QTest::mouseClick(find<QToolButton>(t.button), Qt::LeftButton);
        EXPECT_FALSE(t.on(drawn("pembukaField"))) << t.button;
    }

    const struct {
        const char *button;
        Qt::Alignment align;
    } aligns[] = {{"alignLeft", Qt::AlignLeft}, {"alignCenter", Qt::AlignHCenter},
                  {"alignJustify", Qt::AlignJustify}};
    for (const auto &a : aligns) {
        QTest::mouseClick(find<QToolButton>(a.button), Qt::LeftButton);
        EXPECT_EQ(int(alignment("pembukaField") & Qt::AlignHorizontal_Mask), int(a.align)) << a.button;
        EXPECT_EQ(int(alignment("penutupField") & Qt::AlignHorizontal_Mask), int(a.align)) << a.button;
        // The purpose is not part of the body style and has to keep its own alignment.
        EXPECT_EQ(int(alignment("keperluanField") & Qt::AlignHorizontal_Mask), int(Qt::AlignLeft)) << a.button;
    }

    auto *size = find<QComboBox>("fontSizeBox");
    const int at = size->findText("16 pt");
    size->setCurrentIndex(at);
    Q_EMIT size->activated(at);
    // The chosen size becomes the same number of pixels on the sheet, "16 pt" giving 16, and again
    // for the body texts alone: the title stays at 12.
    EXPECT_EQ(drawn("pembukaField").pixelSize(), 16);
    EXPECT_EQ(drawn("penutupField").pixelSize(), 16);
    EXPECT_EQ(drawn("judulField").pixelSize(), 12);

    auto *family = find<QComboBox>("fontFamilyBox");
    const int courier = family->findText("Courier New");
    family->setCurrentIndex(courier);
    Q_EMIT family->activated(courier);
    // The family belongs to the letter as a whole, unlike size, weight and alignment, so the title
    // and the number change with it.
    for (const char *name : {"judulField", "nomorField", "penerimaField", "pembukaField", "keperluanField", "penutupField"})
        EXPECT_EQ(drawn(name).family(), "Courier New") << name;
    // Using the toolbar must leave the clerk in the paragraph, ready to go on typing.
    EXPECT_TRUE(opening->hasFocus());
    screenshot("letters_canvas_styles.png");
}

TEST_F(LettersCanvasTest, AWrappingFieldShowsAllItsLinesAtEveryWindowSize)
{
    const struct {
        int width, height;
    } sizes[] = {{1050, 700}, {1280, 820}, {1920, 1080}};
    for (const auto &size : sizes) {
        // Resized before the canvas is opened, so that the "as opened" check sees the first layout
        // at this size and not a correction made by a later resize.
        window->resize(size.width, size.height);
        openCanvas();
        auto *purpose = field("keperluanField");
        // Holds one rule for each text field on the canvas: the viewport is as high as its text
        // and has no scroll range. It spins first, because a field may adjust its height after the
        // text has changed.
        auto check = [&](const char *when) {
            spin(50);
            for (QPlainTextEdit *f : window->findChild<QWidget *>("wordEditorCanvas")->findChildren<QPlainTextEdit *>()) {
                const qreal needed = neededTextHeight(f);
                // One pixel is allowed for rounding: text that needs 39.4 rounds up to 40, and a
                // viewport of 39 still passes.
                EXPECT_GE(f->viewport()->height(), std::ceil(needed) - 1)
                    << f->objectName().toStdString() << " at " << size.width << " x " << size.height << ", " << when;
                // Nothing left to scroll to: no line hidden above or below.
                EXPECT_EQ(f->verticalScrollBar()->maximum(), 0)
                    << f->objectName().toStdString() << " at " << size.width << " x " << size.height << ", " << when;
            }
        };
        check("as opened");
        field("keperluanField")->setPlainText(
            QStringLiteral("Klarifikasi Administrasi Disiplin & Penandatanganan Komitmen Siswa bersama Wali Kelas"));
        int lines = 0;
        spin(50);
        // Called for the line count; the height is checked separately. Without at least two lines
        // this case would prove nothing about wrapping.
        neededTextHeight(purpose, &lines);
        EXPECT_GE(lines, 2) << size.width;
        check("two lines");
        // The text above the details grows: a larger body size and two more
        // opening lines must not squeeze the wrapped field back to one line.
        auto *sizeBox = find<QComboBox>("fontSizeBox");
        const int large = sizeBox->findText("16 pt");
        sizeBox->setCurrentIndex(large);
        Q_EMIT sizeBox->activated(large);
        auto *opening = field("pembukaField");
        opening->setFocus();
        opening->moveCursor(QTextCursor::End);
        QTest::keyClick(opening, Qt::Key_Return);
        QTest::keyClicks(opening, "Demikian pula kehadiran orang tua atau wali sangat kami harapkan.");
        QTest::keyClick(opening, Qt::Key_Return);
        QTest::keyClicks(opening, "Atas perhatian Bapak/Ibu kami sampaikan terima kasih.");
        // The growth happens in other fields, yet check looks at the wrapped purpose too, which
        // the layout might shrink to make room.
        check("16 pt and a longer opening");
        // Typed at the very end, the text lands at the end and the field grows again.
        purpose->setFocus();
        purpose->moveCursor(QTextCursor::End);
        QTest::keyClicks(purpose, " serta Penjelasan Tata Tertib Sekolah dan Program Pembinaan Karakter yang Berlaku bagi Seluruh Siswa");
        EXPECT_TRUE(fieldText("keperluanField").endsWith("Seluruh Siswa"));
        // Counted again, because the longer text has to reach a third line for the growth to be
        // tested.
        neededTextHeight(purpose, &lines);
        EXPECT_GE(lines, 3);
        check("after typing");
        // Scrolls the purpose into view with 120 px to spare above and below, so that the
        // screenshot shows it.
        find<QScrollArea>("previewScroll")->ensureWidgetVisible(purpose, 0, 120);
        spin(20);
        screenshot(QStringLiteral("letters_canvas_%1x%2.png").arg(size.width).arg(size.height));
    }
}

} // namespace

namespace {

TEST_F(LettersTabTest, TheOutputsStayInSightAndTheWheelScrollsThePanel)
{
    // Odd numbers go to 8B and even ones to 9A, three students each, which gives the class filter
    // two classes to step through.
    for (int i = 0; i < 6; ++i)
        insertStudent(QStringLiteral("Siswa %1").arg(i), i % 2 ? "8B" : "9A", 30 + i);
    // The tab's share of the main window at its smallest and at full HD.
    const QSize sizes[] = {{1050, 600}, {1920, 980}};
    for (const QSize &size : sizes) {
        window->resize(size);
        openTab();
        for (const char *name : {"printButton", "pdfButton", "csvButton"}) {
            auto *button = find<QPushButton>(name);
            EXPECT_TRUE(button->isVisible()) << name;
            // isVisible stays true for a widget scrolled or clipped out of sight. Comparing the
            // visible region with the full rectangle proves that no part of the button is cut off.
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect())
                << name << " at " << size.width() << " x " << size.height();
        }
        screenshot(QStringLiteral("letters_panel_%1x%2.png").arg(size.width()).arg(size.height()));
    }

    window->resize(sizes[0]);
    openTab();
    auto *classBox = find<QComboBox>("classFilterBox");
    QScrollArea *panel = nullptr;
    // Climbs from the drop-down to the nearest scroll area around it, so the test does not depend
    // on the panel's object name.
    for (QWidget *w = classBox->parentWidget(); w && !panel; w = w->parentWidget())
        panel = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(panel, nullptr);
    // A precondition: without a scroll range the wheel could not move the panel, and the checks
    // below would say nothing.
    ASSERT_GT(panel->verticalScrollBar()->maximum(), 0) << "the panel must scroll at this height";
    const int index = classBox->currentIndex();
    // Sends one notch, 120 units, downwards to the drop-down itself. If the drop-down ignores the
    // event, QApplication passes it on to the parents, and that is how it reaches the panel.
    auto wheelDown = [&] {
        const QPointF at = QPointF(classBox->rect().center());
        QWheelEvent wheel(at, classBox->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(classBox, &wheel);
        spin(20);
    };
    // Takes the focus off the drop-down: a wheel passing over it must scroll the panel and not
    // change the class by accident.
    window->setFocus();
    wheelDown();
    EXPECT_EQ(classBox->currentIndex(), index);
    EXPECT_GT(panel->verticalScrollBar()->value(), 0);
    EXPECT_EQ(classBox->currentText(), "Semua Kelas");

    // A drop-down the clerk has focused takes the wheel.
    classBox->setFocus();
    // The panel has already moved in the first part, so its position is compared with this value
    // and not with zero.
    const int scrolled = panel->verticalScrollBar()->value();
    wheelDown();
    // The focused box keeps the wheel for itself: the selection leaves "Semua Kelas" and the panel
    // stays where it was.
    EXPECT_NE(classBox->currentIndex(), index);
    EXPECT_EQ(panel->verticalScrollBar()->value(), scrolled);
}

} // namespace
