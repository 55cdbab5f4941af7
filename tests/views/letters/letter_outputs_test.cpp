/*
 * Checks what leaves the letters tab: printouts, PDF files, CSV summaries and the register row
 * that goes with a letter. Tests open the tab on a local database, change the letter through its
 * widgets, press an output button and wait for the message that tells how it ended. They then
 * compare the page on screen, the document, the number field and the register. The letter lives in
 * the draft of the letters provider, not in the view, so it outlasts closing and reopening the
 * tab, while the registers are read again on each opening. Printer and program launcher are fakes
 * that record what they were given.
 */
#include "views/documents/documents_fixture.h"

#include "core/support/qr_code.h"
#include "core/sync/sync_engine.h"
#include "core/support/resource_paths.h"
#include "models/academic_model.h"
#include "models/template_model.h"
#include "services/letter_draft.h"
#include "services/letter_sample_values.h"
#include "views/letters/letter_page_view.h"
#include "views/letters/tab_persuratan_view.h"
#include "views/letters/letter_fields.h"

#include <QBuffer>
#include <QJsonObject>
#include <QLabel>
#include <functional>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextDocument>
#include "support/find_child.h"

using namespace velto;
using namespace velto::test;

namespace {

// Gives -1 when the query yields no value, so a failed read is not taken for an empty register.
int registerRows()
{
    return int(await(documentsDb().firstIntValue(QStringLiteral("SELECT COUNT(*) FROM correspondence"))).value_or(-1));
}

// Sorted by id, so index 0 is the letter recorded first and index 1 the next one.
Rows registerEntries()
{
    QueryOptions o;
    o.orderBy = QStringLiteral("id");
    return await(documentsDb().query(QStringLiteral("correspondence"), o));
}

// Register rows the tab lists on its next visit.
void insertRecord(const char *table, QVariantMap row)
{
    // The id is dropped so that the database numbers the row itself instead of storing what the
    // model holds.
    row.remove(QStringLiteral("id"));
    await(documentsDb().insert(QString::fromLatin1(table), row));
}

// Sets up the letters tab without resource files and works it as a clerk does: choosing kinds and
// people, typing and pressing output buttons.
class LetterOutputsTest : public DocumentsTabTest
{
protected:
    // The base runs first, as the server and the launcher set here belong to its environment.
    void SetUp() override
    {
        DocumentsTabTest::SetUp();
        // Both resource folders point to an empty directory, so a test that needs a logo has to
        // supply its own.
        resources::setFoldersForTests(empty.path(), empty.path());
        // Outputs are meant to work from the local database, so the tests begin with an address
        // that is not the fake school server. A test that needs that server switches to it itself.
        useServer(deadServer());
        // These are the programs the fake launcher reports as present: one for showing a file in
        // the file manager, the other for opening its folder.
        launcher.installed = {QStringLiteral("dbus-send"), QStringLiteral("xdg-open")};
    }
    // The folder override lies outside the fixture and would outlast it. It is lifted here because
    // the directory behind `empty` is removed together with the fixture.
    void TearDown() override
    {
        DocumentsTabTest::TearDown();
        resources::setFoldersForTests(QString(), QString());
    }

    // Calling this again is a new visit: the old view is deleted and a new one reads the registers
    // afresh, while the draft stays with the provider. It returns after the registers have loaded,
    // so the lists and pickers can be used at once.
    TabPersuratanView *openTab()
    {
        delete tab.data();
        tab = new TabPersuratanView(*scope);
        show(tab.data());
        EXPECT_TRUE(waitUntil([&] { return letterRegistersLoaded(tab); }));
        spin(50);
        return tab;
    }

    // Presses an output button and waits until it has told how it ended.
    void press(const char *button)
    {
        // The spy exists before the click, so a message shown at once is counted too. The wait
        // asks for exactly one message, and on a timeout the assertion leaves only this helper:
        // the test itself goes on.
        QSignalSpy told(snackbar(), &SnackbarHost::shown);
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return told.count() == 1; }, 15000)) << button;
    }

    // The text fields do not exist until editing is first chosen, so the lookup opens the editor
    // when needed and returns to the preview if that was showing.
    QPlainTextEdit *field(const char *name) { return letterTextField(window.get(), name); }
    // The field's own content. It stays empty while the kind's example is merely a placeholder.
    QString number() { return field("nomorField")->toPlainText(); }

    // Types into a one-line field as the clerk does, replacing what it held.
    void retype(const char *name, const QString &text)
    {
        // With the text selected, the first key replaces all of it. Real key events also set off
        // the signals that belong to user editing, which setText() would not.
        auto *edit = find<QLineEdit>(name);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // What the letter reads besides itself in these tests.
    LetterContext context()
    {
        // The school, the user and the day the tab works with, so a test can fill in a pattern
        // itself and compare the result with the page.
        LetterContext c;
        c.school = app().school();
        c.userName = app().userName();
        c.today = Clock::today();
        return c;
    }

    // Belongs to the letters provider, which is why a test can read it whichever view is open.
    LetterDraft &draft() { return letters().draft(); }

    // Clicks the row of a list that reads `text`.
    void clickRow(const char *listName, const QString &text)
    {
        // The lists fill after the tab opens, so the exact text is awaited before its index is
        // taken.
        auto *list = find<QListView>(listName);
        ASSERT_TRUE(waitUntil([&] { return !list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                                  Qt::MatchExactly).isEmpty(); }))
            << text.toStdString();
        const QModelIndex index =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly).first();
        // A row outside the visible part has a rectangle beyond the viewport, and a click there
        // would miss it. Scrolling comes first for that reason.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    // A built-in kind from the kind list, a stored template from the template list.
    void chooseKind(const QString &title) { clickRow("letterKindList", title); }
    void chooseTemplate(const QString &name) { clickRow("templateList", name); }

    // Picks the person whose entry starts with `name`, as the clerk does in the drop-down.
    void pick(const char *pickerName, const QString &name)
    {
        // Entries can carry more than the name, so the start is compared and the first match
        // taken. `activated` is emitted by hand because setCurrentIndex() does not emit it.
        // Without a match the test is marked as failed but continues.
        auto *picker = find<QComboBox>(pickerName);
        for (int i = 0; i < picker->count(); ++i) {
            if (picker->itemText(i).startsWith(name)) {
                picker->setCurrentIndex(i);
                Q_EMIT picker->activated(i);
                spin(10);
                return;
            }
        }
        ADD_FAILURE() << "no " << name.toStdString() << " in " << pickerName;
    }

    // Stays without content, and serves as both resource folders.
    QTemporaryDir empty;
    // Turns null when the window destroys the view first, so the delete in openTab() never meets a
    // dangling pointer.
    QPointer<TabPersuratanView> tab;
};

} // namespace

// One letter goes through the four outcomes in turn, so each count includes what the cases before
// it left behind.
TEST_F(LetterOutputsTest, APrintIsRecordedOnceACancelledOrFailedOneNever)
{
    openTab();
    // The order matters: cancelling and failing come first, while the register is empty, so a row
    // recorded by mistake would show at once.
    const struct {
        FakePrinting::Outcome outcome;
        int rowsAfter;
        QString message;
    } cases[] = {
        {FakePrinting::Outcome::Cancel, 0, QStringLiteral("Pencetakan dibatalkan")},
        {FakePrinting::Outcome::Fail, 0, QStringLiteral("Gagal mencetak: ")},
        {FakePrinting::Outcome::Print, 1, QStringLiteral("Surat dikirim ke printer & dicatat ke BUKU AGENDA.")},
        // The same letter printed again keeps its one row.
        {FakePrinting::Outcome::Print, 1, QStringLiteral("Surat dikirim ke printer & dicatat ke BUKU AGENDA.")},
    };
    for (const auto &c : cases) {
        printing.setOutcome(c.outcome);
        press("printButton");
        EXPECT_EQ(registerRows(), c.rowsAfter) << c.message.toStdString();
        // The beginning is compared because the failure message goes on with its reason.
        EXPECT_TRUE(snackbar()->currentText().startsWith(c.message)) << snackbar()->currentText().toStdString();
        // A cancelled print is no failure.
        EXPECT_EQ(snackbar()->currentKind() == SnackbarKind::Failure, c.outcome == FakePrinting::Outcome::Fail)
            << c.message.toStdString();
    }
    const Rows rows = registerEntries();
    ASSERT_EQ(rows.size(), 1);
    // The kind's example number was replaced by the letter's own once, then kept.
    EXPECT_NE(number(), "");
    // Field and register agree after both prints, and the one row means that the second print took
    // no further number.
    EXPECT_EQ(rows.first().value("reference_number").toString(), number());
    // The note tells how the letter went out and of which kind it is. An export to PDF leaves a
    // different note in the same column.
    EXPECT_TRUE(rows.first().value("description").toString().contains("(Tercetak: surat_panggilan)"));
    EXPECT_EQ(printing.jobs().last().name, "Surat_surat_panggilan_Dokumen.pdf");
}

// Follows one number from the field into the document's text, its code and the register, then
// checks that the next empty field does not get it again.
TEST_F(LetterOutputsTest, AnEmptyNumberIsTakenOnceAndCarriedByFieldDocumentCodeAndRegister)
{
    // The codes are read back with zbar, and without it this test stops here instead of failing
    // later on an empty result.
    ASSERT_TRUE(hasZbar());
    openTab();
    // Emptied on purpose: the output itself has to take a number and write it back into the field.
    field("nomorField")->setPlainText(QString());
    press("printButton");
    const QString taken = number();
    ASSERT_FALSE(taken.isEmpty());
    ASSERT_EQ(printing.jobs().size(), 1);
    PdfCheck pdf(printing.jobs().at(0).pdf);
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Nomor: ") + taken)) << pdf.text().toStdString();
    // The page is drawn enlarged so the code can be read. Comparing whole lists also demands that
    // the page carries exactly one code.
    EXPECT_EQ(decodeQr(pdf.render(0, 4)), QStringList{qr::verificationAddress(taken)});
    EXPECT_EQ(registerEntries().at(0).value("reference_number").toString(), taken);

    // The next empty number is a new one: the first was counted when taken.
    field("nomorField")->setPlainText(QString());
    press("printButton");
    EXPECT_NE(number(), taken);
    // A different number is a different letter, so a second row appears beside the first instead
    // of replacing it.
    EXPECT_EQ(registerEntries().at(1).value("reference_number").toString(), number());
}

// Placeholders and signers are settled in one way for page, printout, code and register.
TEST_F(LetterOutputsTest, TheDocumentPrintsTheFilledInNumberAndTheSignerShownOnScreen)
{
    ASSERT_TRUE(hasZbar());
    storeSchool();
    openTab();
    // A one-signer letter: the page and the printout show the first signer.
    chooseKind(QStringLiteral("Surat Undangan / Dinas Resmi TU"));
    // Confirms which letter is being written before its one-signer block is relied on.
    ASSERT_EQ(draft().templateKey(), "surat_dinas");
    ASSERT_TRUE(find<QWidget>("oneSignerBlock")->isVisible());
    // The number may hold a placeholder itself. With no student chosen, {{kelas}} is filled in as
    // 9A, so 005/{{kelas}}/TU/2026 becomes 005/9A/TU/2026.
    field("nomorField")->setPlainText(QStringLiteral("005/{{kelas}}/TU/2026"));
    field("signerLeftNameField")->setPlainText(QStringLiteral("Drs. Hadi Kepala"));
    // Given a name although this layout has no room for it, so that its absence on the page and in
    // the printout means something.
    field("signerRightNameField")->setPlainText(QStringLiteral("Petugas Lain"));
    spin(30);
    const QString shown = window->findChild<LetterPagePreview *>("letterPreview")->shownText();
    EXPECT_TRUE(shown.contains("Drs. Hadi Kepala"));
    EXPECT_FALSE(shown.contains("Petugas Lain"));
    EXPECT_TRUE(shown.contains("Nomor: 005/9A/TU/2026"));

    press("printButton");
    ASSERT_EQ(printing.jobs().size(), 1);
    PdfCheck pdf(printing.jobs().at(0).pdf);
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains("Nomor: 005/9A/TU/2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("Drs. Hadi Kepala"));
    EXPECT_FALSE(text.contains("Petugas Lain"));
    EXPECT_TRUE(text.contains("SMP CONTOH"));
    // Built from the number as filled in: a code that still held the pattern would not match.
    const QString address = qr::verificationAddress(QStringLiteral("005/9A/TU/2026"));
    EXPECT_EQ(decodeQr(pdf.render(0, 4)), QStringList{address});
    EXPECT_EQ(registerEntries().at(0).value("reference_number").toString(), "005/9A/TU/2026");

    // The page's code reads back as the same address.
    auto *page = window->findChild<LetterPagePreview *>("letterPreview");
    // Drawn at three times its size on white, so the code has enough pixels to be read. The
    // painter's scale must match the picture's, or part of the page would be cut off.
    QImage picture(page->size() * 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.scale(3, 3);
    page->render(&painter);
    // Drawing has to be finished before the picture is read.
    painter.end();
    EXPECT_EQ(decodeQr(picture), QStringList{address});
}

// Saved as PDF, then printed: the register lists the letter once, and the
// next synchronisation sends one letter.
TEST_F(LetterOutputsTest, ALetterSavedAndPrintedIsOneRowOfTheRegister)
{
    openTab();
    // Saving gives the letter its number and its row. Printing comes second and must find that row
    // again.
    press("pdfButton");
    press("printButton");
    EXPECT_EQ(snackbar()->currentText(), "Surat dikirim ke printer & dicatat ke BUKU AGENDA.");
    const Rows rows = registerEntries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("reference_number").toString(), number());
    // The note of the later output stands: printed, although the letter was saved as PDF first.
    EXPECT_TRUE(rows.first().value("description").toString().contains("(Tercetak: surat_panggilan)"));
    // The provider's own list agrees with the table, so the agenda shows the letter once too.
    EXPECT_EQ(letters().letters().size(), 1);

    // SetUp left the app on an address without the school server, and sending needs the real fake
    // server first.
    useServer(server.baseUrl());
    const SyncResult sent = await(SyncEngine::instance().pushPendingLetters());
    // Both ends are counted: one letter reported as sent and one record arrived.
    EXPECT_EQ(sent.pushed(), 1) << sent.message().toStdString();
    EXPECT_EQ(server.records("letters").size(), 1);
}

// Until the letter is given its number the kind's example is shown only as
// a placeholder; from then on the page, the field, the document and the
// register show the same number.
TEST_F(LetterOutputsTest, TheScreenShowsTheNumberTheLetterWillCarry)
{
    openTab();
    auto *shown = find<QLabel>("previewNumber");
    // At this point the draft holds the kind's example, which is read here so it can be compared
    // with the number given later.
    const QString example = draft().text(LetterDraft::Text::Number);
    EXPECT_EQ(shown->text(), "Nomor: " + example);
    // Italics and a tooltip mark the number as an example. Both go once the letter has a number of
    // its own.
    EXPECT_TRUE(shown->font().italic());
    EXPECT_TRUE(shown->toolTip().startsWith("Contoh nomor.")) << shown->toolTip().toStdString();
    EXPECT_EQ(number(), "");
    EXPECT_EQ(field("nomorField")->placeholderText(), example);

    press("pdfButton");
    const QString carried = number();
    ASSERT_FALSE(carried.isEmpty());
    EXPECT_NE(carried, example);
    EXPECT_EQ(shown->text(), "Nomor: " + carried);
    EXPECT_FALSE(shown->font().italic());
    EXPECT_TRUE(shown->toolTip().isEmpty());
    EXPECT_EQ(registerEntries().at(0).value("reference_number").toString(), carried);
    // Exports go below the test's own profile folder, and exactly one file must be there before it
    // is opened.
    const QStringList files =
        QDir(QDir(profileDir.path()).filePath("Documents/VeltoDesktop")).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile saved(QDir(QDir(profileDir.path()).filePath("Documents/VeltoDesktop")).filePath(files.first()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(PdfCheck(saved.readAll()).text().contains("Nomor: " + carried));

    // Another kind starts another letter: its example is a placeholder again,
    // and saving its wording gives it the number the register then holds.
    chooseKind(QStringLiteral("Surat Keterangan Siswa Aktif"));
    EXPECT_EQ(number(), "");
    EXPECT_TRUE(shown->font().italic());
    // Saving the wording records the letter as well, so it also has to give it a number.
    QTest::mouseClick(find<QPushButton>("saveTemplateButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar("Template surat berhasil disimpan & dicatat ke BUKU AGENDA."));
    const Rows rows = registerEntries();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(number().isEmpty());
    // The second letter has its own row, and its number is the one the field now shows.
    EXPECT_EQ(rows.at(1).value("reference_number").toString(), number());
    EXPECT_EQ(shown->text(), "Nomor: " + number());
}

// The letter being written belongs to the session: the next session, of
// another user or on another server, finds a fresh letter signed by its user.
TEST_F(LetterOutputsTest, AfterSignOutAndSignInTheTabShowsAFreshLetterOfThisSessionsUser)
{
    // A second server, so the last session differs from the others in its address as well as in
    // its user.
    FakeSchoolServer other;
    ASSERT_TRUE(other.start());
    // Builds an operator account whose name is what the fresh letter should carry as its signer.
    const auto account = [](const QString &user, const QString &name) {
        FakeAccount a;
        a.email = user + QStringLiteral("@sekolah.id");
        a.username = user;
        a.password = QStringLiteral("rahasia");
        a.user = QJsonObject{{"name", name}, {"email", a.email}, {"username", user}, {"primary_role", "operator"}};
        return a;
    };
    server.addAccount(account("ani", "Bu Ani"));
    server.addAccount(account("budi", "Pak Budi"));
    other.addAccount(account("citra", "Bu Citra"));
    const struct
    {
        const char *what;
        QString address, user, name;
    } sessions[] = {
        {"first session", server.baseUrl(), "ani", "Bu Ani"},
        {"another user", server.baseUrl(), "budi", "Pak Budi"},
        {"another server", other.baseUrl(), "citra", "Bu Citra"},
    };
    const QString opening = QStringLiteral("Surat yang belum selesai ditulis");
    // Each pass leaves a half-written letter behind, and the next one checks that nothing of it
    // has remained. The first pass has no such leftover and shows how a fresh letter looks.
    for (const auto &s : sessions) {
        ASSERT_TRUE(await(app().useServer(s.address))) << s.what;
        ASSERT_TRUE(await(app().login(s.user, QStringLiteral("rahasia"))).success) << s.what;
        // A synchronisation may be running after sign-in, so its end is awaited before the tab
        // reads the registers.
        ASSERT_TRUE(waitUntil([&] { return !app().isSyncing(); }, 15000)) << s.what;
        openTab();
        EXPECT_EQ(field("signerRightNameField")->toPlainText(), s.name) << s.what;
        // The standard opening, not the sentence the previous pass typed.
        EXPECT_TRUE(field("pembukaField")->toPlainText().startsWith("Dengan hormat, sehubungan")) << s.what;
        // The previous pass ended on the general target, so this also shows that the target went
        // back to students.
        EXPECT_TRUE(find<QPushButton>("targetSiswa")->isChecked()) << s.what;
        EXPECT_TRUE(window->findChild<LetterPagePreview *>("letterPreview")->shownText().contains(s.name)) << s.what;

        // Half a letter, left behind by the sign-out.
        field("pembukaField")->setPlainText(opening);
        QTest::mouseClick(find<QPushButton>("targetUmum"), Qt::LeftButton);
        // The view goes before the sign-out, so it is the end of the session and not the view that
        // has to discard the draft.
        delete tab.data();
        await(app().logout());
    }
    // After the last sign-out no further session begins, and the draft is already rid of the
    // unfinished opening.
    EXPECT_NE(letters().draft().text(LetterDraft::Text::Opening), opening);
}

// Follows an export from the file to its message, then through the ways of showing the folder when
// programs do not answer.
TEST_F(LetterOutputsTest, PdfExportSavesRecordsAndOffersTheFolder)
{
    openTab();
    press("pdfButton");
    // The slash in the kind's title cannot be part of a file name and becomes an underscore:
    // "Orang Tua / Wali" is saved as "Orang Tua _ Wali".
    const QString path = QDir(profileDir.path()).filePath("Documents/VeltoDesktop/Surat Panggilan Orang Tua _ Wali (SP)_Siswa.pdf");
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(snackbar()->currentText(),
              "Dokumen PDF berhasil disimpan ke " + QDir::toNativeSeparators(path) + " & dicatat ke BUKU AGENDA");
    // The message stays until it is dismissed, so the button for the folder remains within reach.
    EXPECT_EQ(snackbar()->currentDurationMs(), Snackbar::UntilDismissed);
    ASSERT_EQ(velto::test::child<QPushButton>(snackbar(), "SnackbarAction")->text(), "Buka Folder");
    const qsizetype before = launcher.calls.size();
    QTest::mouseClick(velto::test::child<QPushButton>(snackbar(), "SnackbarAction"), Qt::LeftButton);
    ASSERT_EQ(launcher.calls.size(), before + 1);
    // The first attempt hands over the address of the file itself, so the file manager can point
    // at it.
    EXPECT_TRUE(launcher.calls.last().arguments.join(' ').contains(QUrl::fromLocalFile(path).toString()));
    // No file manager answers: the folder itself is opened; when nothing can
    // open it either, the clerk is told so in red.
    launcher.finish(int(launcher.calls.size()) - 1, {true, false, 1, {}});
    // The failed first call leads to exactly one more, which opens the containing folder.
    ASSERT_EQ(launcher.calls.size(), before + 2);
    EXPECT_EQ(launcher.calls.last().program, "xdg-open");
    EXPECT_EQ(launcher.calls.last().arguments, QStringList{QFileInfo(path).absolutePath()});
    launcher.failToStart(int(launcher.calls.size()) - 1);
    EXPECT_EQ(snackbar()->currentText(), "Gagal membuka folder: program xdg-open tidak tersedia");
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    // Trouble with showing the folder leaves the record alone: the letter was saved and stays
    // registered once.
    ASSERT_EQ(registerRows(), 1);
    EXPECT_TRUE(registerEntries().at(0).value("description").toString().contains("(Ekspor PDF: surat_panggilan)"));
}

// A decree has numbered parts and a closing in place of the usual body, and the page and the
// printout must both show them.
TEST_F(LetterOutputsTest, ADecreeShowsAndPrintsItsPartsAndClosing)
{
    TemplateModel decree;
    decree.name = QStringLiteral("SK Pembagian Tugas Guru");
    decree.file = QStringLiteral("28_sk_pembagian_tugas.html");
    decree.category = QStringLiteral("Surat Keputusan (SK)");
    // Stored before the tab opens, since the template list is read on opening.
    insertRecord("templates", decree.toMap());
    openTab();
    chooseTemplate(decree.name);
    // The checks below hold for the decree layout, so the test stops if the template led to
    // another one.
    ASSERT_EQ(draft().layout(), LetterLayoutType::sk);
    // Both placeholders stand in the closing: the place becomes Sukamaju and the decree's date the
    // fixture's day, 16 Desember 2026.
    field("penutupField")->setPlainText(QStringLiteral("Ditetapkan di {{tempat}} pada tanggal {{tanggal_sk}}."));
    spin(30);
    const QString shown = window->findChild<LetterPagePreview *>("letterPreview")->shownText();
    for (const char *part : {"Menimbang", "Mengingat", "Memperhatikan", "MEMUTUSKAN:", "Ditetapkan di Sukamaju pada tanggal 16 Desember 2026."})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part;
    // That line belongs to letters of invitation or summons and has no place in a decree.
    EXPECT_FALSE(shown.contains("Hari / Tanggal"));
    // The decree's fixed parts, not the registry's own wording of them.
    const QString fixedFirst = QStringLiteral("a. Bahwa dalam rangka memperlancar proses belajar mengajar di sekolah");
    const QString registryOnly = QStringLiteral("Nomor 74 Tahun 2008");
    EXPECT_TRUE(shown.contains(fixedFirst)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(registryOnly));
    EXPECT_TRUE(shown.contains("KESATU : Menetapkan pembagian tugas guru dalam proses belajar mengajar"));

    press("printButton");
    ASSERT_EQ(printing.jobs().size(), 1);
    const QString text = PdfCheck(printing.jobs().at(0).pdf).text();
    // Text taken from a PDF breaks where the lines wrap, so whitespace is reduced to single spaces
    // before the long sentence is looked for.
    EXPECT_TRUE(text.simplified().contains(fixedFirst)) << text.toStdString();
    EXPECT_FALSE(text.contains(registryOnly));
    for (const char *part : {"Menimbang", "Mengingat", "Memperhatikan", "MEMUTUSKAN:", "Ditetapkan di Sukamaju"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    EXPECT_FALSE(text.contains("Hari / Tanggal"));
    // The register takes over the category of the stored template.
    EXPECT_EQ(registerEntries().at(0).value("category").toString(), "Surat Keputusan (SK)");
}

// Goes through student, employee and general recipient on one letter and checks what each leaves
// in the identity block when details are missing.
TEST_F(LetterOutputsTest, TheIdentityBlockFollowsLayoutAndTarget)
{
    StudentModel pupil;
    pupil.name = QStringLiteral("Tono");
    pupil.className = QStringLiteral("7B");
    insertRecord("students", pupil.toMap());
    openTab();
    // Reads the page anew at each call, as the text changes with each choice below.
    auto shown = [&] { return window->findChild<LetterPagePreview *>("letterPreview")->shownText(); };
    // A kind without a descriptor: the target of the tabs decides.
    chooseKind(QStringLiteral("Surat Keterangan Siswa Aktif"));
    ASSERT_EQ(draft().templateKey(), "surat_aktif");
    // Nobody is chosen yet, but the student line is there because students are the target.
    EXPECT_TRUE(shown().contains("Nama Siswa : "));
    // A chosen student without a NIK: a dash, not the sample number.
    pick("studentPicker", pupil.name);
    EXPECT_TRUE(shown().contains("Status : Siswa Aktif Terdaftar (NIS:  / NISN:  / NIK: -)")) << shown().toStdString();
    // No staff in the register yet: the sample employee.
    QTest::mouseClick(find<QPushButton>("targetGuru"), Qt::LeftButton);
    EXPECT_TRUE(shown().contains("Nama Pegawai : " + sample_values::employee().name));
    EmployeeModel staff;
    staff.name = QStringLiteral("Wati");
    // Cleared so that both details are missing; the block then shows a dash for each.
    staff.nip.clear();
    staff.position.clear();
    insertRecord("employees", staff.toMap());
    // Away and back: the letter stays as it was, the register is read again.
    openTab();
    pick("employeePicker", staff.name);
    EXPECT_TRUE(shown().contains("NIP : - | Jabatan: -")) << shown().toStdString();
    QTest::mouseClick(find<QPushButton>("targetUmum"), Qt::LeftButton);
    // Spaces alone are no recipient. Neither the employee nor the student line may remain from the
    // earlier targets.
    retype("generalRecipientField", QStringLiteral("   "));
    spin(10);
    EXPECT_FALSE(shown().contains("Nama Pegawai"));
    EXPECT_FALSE(shown().contains("Nama Siswa"));
    retype("generalRecipientField", QStringLiteral("  Kepala Dinas  "));
    spin(10);
    // The outer spaces are gone and the name stands on a line of its own.
    EXPECT_TRUE(shown().contains("\nKepala Dinas\n"));

    // The printout carries the same block.
    press("printButton");
    // In the printout's text the name and the line after it run together, so they are looked for
    // as one piece.
    EXPECT_TRUE(PdfCheck(printing.jobs().at(0).pdf).text().contains("Kepala Dinas di Tempat"));
    EXPECT_EQ(registerEntries().at(0).value("recipient").toString(), "Kepala Dinas");
}

// A logo may come from embedded data or from a file in the program's folder. Any other source
// falls back on the built-in picture or, where there is none, on an icon.
TEST_F(LetterOutputsTest, LogoSourcesThatMayBeRead)
{
    // The same picture is saved in both folders, so `inside` and `outside` differ in nothing but
    // their place.
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString inside = QDir(program.path()).filePath("logo.png");
    const QString outside = QDir(elsewhere.path()).filePath("logo.png");
    ASSERT_TRUE(blue.save(inside));
    ASSERT_TRUE(blue.save(outside));
    QByteArray png;
    {
        // The buffer lives in its own block and is closed before the bytes are used.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        blue.save(&b, "PNG");
    }
    // The program's folder holds its built-in school logo.
    QDir(program.path()).mkpath("images");
    // This is the only built-in logo there is. Asking for logo_kabupaten.png therefore ends in the
    // icon when the source fails, while logo_sekolah.png gives the built-in picture.
    ASSERT_TRUE(blue.save(QDir(program.path()).filePath("images/logo_sekolah.png")));
    resources::setFoldersForTests(program.path(), program.path());

    using S = LetterLogo::Shown;
    // Expected results in order: good data is shown, broken data gives the icon, a file inside the
    // folder is shown, one outside gives the built-in logo, and so does a network path. A missing
    // file gives the icon because its fallback is absent too, and no source at all gives the
    // built-in logo.
    const struct {
        std::optional<QString> source;
        QString resource;
        S expected;
    } cases[] = {
        {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), "assets/images/logo_kabupaten.png", S::Source},
        {QStringLiteral("data:image/png;base64,@@not base64@@"), "assets/images/logo_kabupaten.png", S::Icon},
        {inside, "assets/images/logo_kabupaten.png", S::Source},
        {outside, "assets/images/logo_sekolah.png", S::BuiltIn},
        {QStringLiteral("\\\\server\\share\\logo.png"), "assets/images/logo_sekolah.png", S::BuiltIn},
        {QStringLiteral("/tmp/none/missing.png"), "assets/images/logo_kabupaten.png", S::Icon},
        {std::nullopt, "assets/images/logo_sekolah.png", S::BuiltIn},
    };
    for (const auto &c : cases) {
        LetterLogo logo;
        // Connected before the source is set, so a logo that loads at once is not missed.
        QSignalSpy loaded(&logo, &LetterLogo::loaded);
        logo.setSource(c.source, c.resource);
        ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 1; }, 3000));
        // Compared as integers so a failure prints readable values. The source is cut to 40
        // characters, as embedded data can be very long.
        EXPECT_EQ(int(logo.shown()), int(c.expected)) << c.source.value_or("(none)").left(40).toStdString();
    }
}

// Writes the summary once without and once with a student, then makes the folder impossible to
// create.
TEST_F(LetterOutputsTest, CsvSummarisesTheLetterOnScreenSafelyForSpreadsheets)
{
    openTab();
    const QString folder = QDir(profileDir.path()).filePath("Documents/VeltoDesktop");
    // The name holds the fixture's day, so a second export on that day meets the same file.
    const QString path = QDir(folder).filePath("Rekap_Persuratan_TU_2026-12-16.csv");

    // Nobody chosen: dashes.
    press("csvButton");
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    // The UTF-8 byte order mark comes first, so spreadsheet programs read the text in the right
    // encoding. Its three bytes are skipped in the comparison below.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              "Jenis Surat,Nomor Surat,Nama Siswa,Kelas,NISN,NIK Siswa,Orang Tua,Tanggal\n"
              "\"Surat Panggilan Orang Tua / Wali (SP)\",\"421.5 / 12 / TU / 2026\",\"-\",\"-\",\"-\",\"-\","
              "\"-\",\"2026-12-16\"\n");
    first.close();
    EXPECT_EQ(snackbar()->currentText(), "Riwayat ekspor CSV persuratan tersimpan di: " + QDir::toNativeSeparators(path));
    EXPECT_TRUE(launcher.calls.last().arguments.join(' ').contains(QUrl::fromLocalFile(path).toString()));
    // A summary is no output of the letter: nothing is registered, and the line above shows the
    // kind's example because no number was taken.
    EXPECT_EQ(registerRows(), 0);

    // A chosen student: quotes doubled, a formula start defused; the day's file is replaced.
    StudentModel s;
    // Quotes inside the name must come out doubled, or the field would end too early. The parent's
    // name begins like a formula and gets an apostrophe in front. The NISN keeps its leading
    // zeros, and the missing NIK reads as a dash.
    s.name = QStringLiteral("Budi \"Bud\" Santoso");
    s.className = QStringLiteral("9B");
    s.nisn = QStringLiteral("0012");
    s.parentName = QStringLiteral("=HYPERLINK(\"x\")");
    insertRecord("students", s.toMap());
    // The student was added after the last visit, and reopening makes the picker list them.
    openTab();
    pick("studentPicker", s.name);
    press("csvButton");
    QFile second(path);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(second.readAll()).split('\n');
    // Heading, one letter, and the empty piece after the final line break. A file that had been
    // appended to would have more.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), "\"Surat Panggilan Orang Tua / Wali (SP)\",\"421.5 / 12 / TU / 2026\",\"Budi \"\"Bud\"\" Santoso\","
                           "\"9B\",\"0012\",\"-\",\"'=HYPERLINK(\"\"x\"\")\",\"2026-12-16\"");
    second.close();

    // A folder that cannot be made is a failure that says so.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file takes the folder's name, so creating the folder fails whatever rights the user
    // running the test has.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    press("csvButton");
    EXPECT_TRUE(snackbar()->currentText().startsWith("Gagal mengekspor CSV: ")) << snackbar()->currentText().toStdString();
}

// The page and its printout for the three kinds of body, saved side by side
// when VELTO_SCREENSHOT_DIR is set.
TEST_F(LetterOutputsTest, PageAndPrintoutAgreeForStudentStaffAndDecreeLetters)
{
    storeSchool();
    StudentModel student;
    student.name = QStringLiteral("Rina Amelia");
    student.className = QStringLiteral("8C");
    student.nis = QStringLiteral("2425017");
    student.nisn = QStringLiteral("0098765432");
    EmployeeModel teacher;
    teacher.name = QStringLiteral("Agus Salim, S.Pd.");
    teacher.nip = QStringLiteral("198001012005011001");
    teacher.position = QStringLiteral("Guru Matematika");
    TemplateModel assignment;
    assignment.name = QStringLiteral("Surat Perintah Tugas (SPT)");
    assignment.file = QStringLiteral("09_surat_tugas.html");
    assignment.category = QStringLiteral("Surat Tugas & SK");
    TemplateModel decree;
    decree.name = QStringLiteral("SK Pembagian Tugas Guru");
    decree.file = QStringLiteral("28_sk_pembagian_tugas.html");
    decree.category = QStringLiteral("Surat Keputusan (SK)");
    insertRecord("students", student.toMap());
    insertRecord("employees", teacher.toMap());
    openTab();
    // The built-in kinds are offered while no template is stored; the
    // templates arrive before the next visit.
    const auto templatesArrive = [&] {
        // The rows go in before the tab is opened again, as the view built earlier does not list
        // them.
        insertRecord("templates", assignment.toMap());
        insertRecord("templates", decree.toMap());
        openTab();
    };

    // The order matters: the student letter needs the built-in kinds, which are offered while no
    // template is stored. The assignment case then stores both templates, and the decree relies on
    // that.
    const struct {
        const char *name;
        std::function<void()> choose;
        QString identity; // a line both must show; empty for a decree
    } cases[] = {
        {"student",
         [&] {
             chooseKind(QStringLiteral("Surat Keterangan Siswa Aktif"));
             pick("studentPicker", student.name);
         },
         QStringLiteral("Nama Siswa : Rina Amelia (8C)")},
        {"assignment",
         [&] {
             templatesArrive();
             chooseTemplate(assignment.name);
             pick("employeePicker", teacher.name);
         },
         QStringLiteral("Nama Pegawai : Agus Salim, S.Pd.")},
        {"decree", [&] { chooseTemplate(decree.name); }, QString()},
    };
    const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
    int printed = 0;
    for (const auto &c : cases) {
        c.choose();
        spin(50);
        auto *page = window->findChild<LetterPagePreview *>("letterPreview");
        const QString shown = page->shownText();
        press("printButton");
        // Each print must add exactly one job. Otherwise the last job could be the previous
        // letter's document, and the comparison would be made with that.
        ASSERT_EQ(printing.jobs().size(), ++printed);
        PdfCheck pdf(printing.jobs().last().pdf);
        const QString text = pdf.text();
        // The title is filled in and put in capitals as the page does it. The page keeps its line
        // breaks, while the printout is compared with single spaces because its text is wrapped
        // differently.
        const QString filled = draft().interpolate(field("judulField")->toPlainText(), context()).toUpper();
        const QString title = filled.simplified();
        EXPECT_TRUE(shown.contains(filled)) << c.name;
        EXPECT_TRUE(text.contains(title)) << c.name << ": " << title.toStdString();
        // Read after the print, so this is the number the letter was given and not an empty field.
        const QString number = draft().interpolate(field("nomorField")->toPlainText(), context());
        EXPECT_TRUE(text.contains("Nomor: " + number.simplified())) << c.name;
        if (!c.identity.isEmpty()) {
            EXPECT_TRUE(shown.contains(c.identity)) << c.name;
            EXPECT_TRUE(text.contains(c.identity)) << c.name;
        } else {
            // A decree names no person, so its heading line is checked in place of an identity.
            EXPECT_TRUE(shown.contains("MEMUTUSKAN:"));
            EXPECT_TRUE(text.contains("MEMUTUSKAN:"));
        }
        // Pictures are written only on request, a page and a printout for each kind, and do not
        // take part in the comparison.
        if (!dir.isEmpty()) {
            const QString base = QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("letter_%1").arg(c.name));
            EXPECT_TRUE(page->grab().save(base + "_page.png"));
            EXPECT_TRUE(pdf.render(0, 1.5).save(base + "_pdf.png"));
        }
    }
}

// The year's own semester word and its active period disagree here, so the result shows which of
// them a letter follows.
TEST_F(LetterOutputsTest, LettersNameTheActiveSchoolYearAndItsRunningSemester)
{
    AcademicYearModel year;
    year.id = 5;
    year.name = QStringLiteral("2027/2028");
    // Says the odd semester, while the active period below is number 2. The page is expected to
    // read "Genap", so the period wins.
    year.semester = QStringLiteral("Ganjil");
    year.isCurrent = true;
    await(documentsDb().insert(QStringLiteral("academic_years"), year.toMap()));
    AcademicYearPeriodModel period;
    // Ties the period to the year above through that year's id.
    period.academicYearId = 5;
    period.periodName = QStringLiteral("Semester 2");
    period.semester = 2;
    period.isActive = true;
    await(documentsDb().insert(QStringLiteral("school_year_periods"), period.toMap()));
    openTab();
    field("pembukaField")->setPlainText(QStringLiteral("TA {{tahun_ajaran}} semester {{semester}}"));
    auto *page = window->findChild<LetterPagePreview *>("letterPreview");
    // The year can arrive after the page has been built, so the text is awaited and not read once.
    EXPECT_TRUE(waitUntil([&] { return page->shownText().contains("TA 2027/2028 semester Genap"); }))
        << page->shownText().toStdString();
}

namespace {

// Sets last_number equal to offline_max_number, 68, so the next number would be 69 and lie beyond
// the block. The messages show the last one as 068, padded to three digits.
void holdUsedUpBlock()
{
    // A leased block 67-68, both numbers given already.
    await(documentsDb().insert(QStringLiteral("numberings"),
                               {{"format", "{NO}/{UNIT}/{TAHUN}"}, {"unit_code", "TU"}, {"last_number", 68},
                                {"offline_max_number", 68}}));
}

} // namespace

// An output that needs a number must stop before it prints, saves or registers. The clerk reads
// the reason, and the field stays as it was.
TEST_F(LetterOutputsTest, AUsedUpBlockGivesNoNumberAndSaysSoWhereTheClerkAsked)
{
    holdUsedUpBlock();
    openTab();
    // The kind's example number, the field's placeholder, counts as no number.
    const QString sample = draft().text(LetterDraft::Text::Number);
    ASSERT_EQ(field("nomorField")->placeholderText(), sample);
    // Each button begins its message with its own task and then gives the same reason.
    const struct {
        const char *button;
        QString message;
    } outputs[] = {
        {"printButton", QStringLiteral("Gagal mencetak: blok nomor offline sudah habis (nomor terakhir 068).")},
        {"pdfButton", QStringLiteral("Gagal menyimpan PDF: blok nomor offline sudah habis (nomor terakhir 068).")},
    };
    for (const auto &o : outputs) {
        press(o.button);
        EXPECT_TRUE(snackbar()->currentText().startsWith(o.message)) << snackbar()->currentText().toStdString();
        EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure) << o.button;
        // Still empty with the example as placeholder, so a failed attempt leaves no half-given
        // number behind.
        EXPECT_EQ(number(), "") << o.button;
        EXPECT_EQ(field("nomorField")->placeholderText(), sample) << o.button;
    }
    // The number is needed before the document goes out, so neither the printer nor the folder
    // received anything.
    EXPECT_TRUE(printing.jobs().isEmpty());
    EXPECT_EQ(registerRows(), 0);
    EXPECT_TRUE(QDir(QDir(profileDir.path()).filePath("Documents/VeltoDesktop")).entryList({"*.pdf"}, QDir::Files).isEmpty());

    // Saving the wording still saves it; the failed register entry is a failure.
    QTest::mouseClick(find<QPushButton>("saveTemplateButton"), Qt::LeftButton);
    // Both halves are awaited: the beginning tells what failed, the end that the wording itself
    // has been kept.
    ASSERT_TRUE(waitUntil([&] {
        const QString shown = snackbar()->currentText();
        return shown.startsWith("Gagal mencatat surat ke BUKU AGENDA") && shown.endsWith("Template surat sudah tersimpan.");
    })) << snackbar()->currentText().toStdString();
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    EXPECT_EQ(registerRows(), 0);
    // The wording is stored among the settings under a key that ends in the kind's own key, and
    // exactly one such row exists.
    EXPECT_EQ(await(documentsDb().firstIntValue(QStringLiteral(
                  "SELECT COUNT(*) FROM app_settings WHERE key = 'word_custom_template_surat_panggilan'"))),
              1);

    // A typed number needs no block.
    field("nomorField")->setPlainText(QStringLiteral("B/9/TU/2026"));
    printing.setOutcome(FakePrinting::Outcome::Print);
    press("printButton");
    // Read with value(), which gives an empty row when nothing was recorded, so the comparison
    // fails instead of running past the end of the list.
    EXPECT_EQ(registerEntries().value(0).value("reference_number").toString(), "B/9/TU/2026");
}

// Three exports of one kind for one target would share a file name, so the later ones have to move
// aside.
TEST_F(LetterOutputsTest, ASavedLetterNeverReplacesAnEarlierOne)
{
    openTab();
    const QString folder = QDir(profileDir.path()).filePath("Documents/VeltoDesktop");
    const QString base = QStringLiteral("Surat Panggilan Orang Tua _ Wali (SP)_Siswa");
    const QString titles[] = {QStringLiteral("Surat Pertama"), QStringLiteral("Surat Kedua"), QStringLiteral("Surat Ketiga")};
    // The first file has the plain name and the following ones count from 2.
    const QString names[] = {base + ".pdf", base + " (2).pdf", base + " (3).pdf"};
    QByteArray firstBytes;
    for (int i = 0; i < 3; ++i) {
        // The title changes the document but not the file name, which comes from the kind and the
        // target. That makes the three exports collide.
        field("judulField")->setPlainText(titles[i]);
        press("pdfButton");
        const QString path = QDir(folder).filePath(names[i]);
        ASSERT_TRUE(QFileInfo::exists(path)) << names[i].toStdString();
        EXPECT_TRUE(snackbar()->currentText().contains(QDir::toNativeSeparators(path)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The title is printed in capitals, so the typed text is raised before it is looked for.
        EXPECT_TRUE(PdfCheck(bytes).text().contains(titles[i].toUpper())) << names[i].toStdString();
        if (i == 0)
            firstBytes = bytes;
    }
    // The first letter is still the first letter.
    QFile first(QDir(folder).filePath(names[0]));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // Compared byte by byte, since a file rewritten with similar content could still contain the
    // right title.
    EXPECT_EQ(first.readAll(), firstBytes);
    // Saved three times under its one number, it is one letter of the register.
    EXPECT_EQ(registerRows(), 1);
}

namespace {

// One school profile and the left signer it should lead to. An unset principal stands for a
// profile that names none, and the signer's fields are then expected to be empty.
struct SignerCase
{
    const char *what;
    std::optional<QString> principal, principalNip;
    QString leftName, leftNip;
};

// Each case is a letter begun afresh with that profile.
class LetterSignersTest : public LetterOutputsTest, public ::testing::WithParamInterface<SignerCase>
{
};

} // namespace

// Once a school profile exists, the sample names and numbers must vanish from the letter, whether
// or not that profile names a principal.
TEST_P(LetterSignersTest, WithTheSchoolsProfileNoSampleSignerStandsForAPerson)
{
    const SignerCase &c = GetParam();
    SchoolModel s;
    s.id = 1;
    s.name = QStringLiteral("SMP Contoh");
    s.principalName = c.principal;
    s.principalNip = c.principalNip;
    // Saved before the tab is opened, so the letter begins with this profile.
    ASSERT_TRUE(await(app().updateSchoolProfile(s)));
    openTab();
    EXPECT_EQ(field("signerLeftNameField")->toPlainText(), c.leftName) << c.what;
    EXPECT_EQ(field("signerLeftNipField")->toPlainText(), c.leftNip) << c.what;
    // The right signer is the staff member, whose NIP the profile does not hold, so the field
    // stays empty instead of showing a sample.
    EXPECT_EQ(field("signerRightNipField")->toPlainText(), "") << c.what;
    const QString shown = window->findChild<LetterPagePreview *>("letterPreview")->shownText();
    // These three are what a letter would show without a profile, and any one left on the page
    // would pass for a real person's data.
    for (const QString &sample : {sample_values::staffNip(), sample_values::principalNip(), sample_values::principalName()})
        EXPECT_FALSE(shown.contains(sample)) << c.what << ": " << sample.toStdString();
    EXPECT_TRUE(shown.contains("Staf Administrasi Resmi")) << c.what;

    // What the clerk types stays.
    field("signerRightNipField")->setPlainText(QStringLiteral("199001012020121001"));
    // The same signal follows any change of the app's state. It makes the tab look at the profile
    // again, and that must not overwrite a typed NIP.
    Q_EMIT app().changed();
    EXPECT_EQ(field("signerRightNipField")->toPlainText(), "199001012020121001");
}

// Test names may hold only letters, digits and underscores, so the descriptions with their spaces
// cannot serve. The names go by position instead: index 0 is the profile with a principal, and a
// case added later would need a name of its own here.
INSTANTIATE_TEST_SUITE_P(
    Profiles, LetterSignersTest,
    ::testing::Values(SignerCase{"profile with its principal", QStringLiteral("Dra. Sri Wahyuni"),
                                 QStringLiteral("197001011995122001"), QStringLiteral("Dra. Sri Wahyuni"),
                                 QStringLiteral("197001011995122001")},
                      SignerCase{"profile without a principal", std::nullopt, std::nullopt, QString(), QString()}),
    [](const ::testing::TestParamInfo<SignerCase> &info) {
        return info.index == 0 ? std::string("WithPrincipal") : std::string("WithoutPrincipal");
    });
