/*
 * Exercises the staff tab from its register to its exports: paging, search, the status filter,
 * deletion, account actions and the attendance page. Tests that open the tab seed the local table
 * first, then act on a widget or run a row action and wait for the provider and the table to
 * agree. Filters and search text live in the provider, which the tab, the ribbon dialog and the
 * export share. Exports are judged by the files in the Downloads folder, the request the server
 * saw and the calls made to the process launcher.
 */
#include "views/staff/staff_fixture.h"

#include "support/geometry_check.h"
#include "views/attendance/presensi_pegawai_view.h"
#include "views/attendance/staff_attendance_list.h"
#include "support/find_child.h"

#include <QJsonObject>
#include <QListView>
#include <tuple>

using namespace velto;
using namespace velto::test;

// With 50 rows to a page, 51 members make two pages. Zaenal sorts after every "Guru" and is
// therefore alone on the second.
TEST_F(StaffTabTest, RegisterRowsFooterAndPager)
{
    for (int i = 1; i <= 50; ++i)
        insertStaff(QStringLiteral("Guru %1").arg(i, 2, 10, QLatin1Char('0')), {{"nip", QStringLiteral("19%1").arg(i)}});
    insertStaff(QStringLiteral("Zaenal"), {{"phone", "0812"}, {"user_account", "zaenal.tu"}});
    openTab();
    ASSERT_TRUE(table()->isVisible());
    EXPECT_EQ(table()->model()->rowCount(), 50);
    EXPECT_EQ(cell(0, EmployeeTableModel::No).toString(), "1");
    EXPECT_EQ(cell(0, EmployeeTableModel::NameNip, EmployeeTableModel::NipLineRole).toString(), "NIP: 191");
    // The first member has neither a phone number nor an account, which the cell shows as a dash.
    EXPECT_EQ(cell(0, EmployeeTableModel::PhoneAccount).toString(), "-");
    EXPECT_EQ(cell(0, EmployeeTableModel::Status).toString(), "Aktif");
    EXPECT_EQ(find<QLabel>("staffFooter")->text(), "Menampilkan 50 dari 51 GTK (50 per halaman)");
    EXPECT_EQ(find<QLabel>("staffPageLabel")->text(), "Halaman 1 dari 2");
    EXPECT_FALSE(find<QPushButton>("staffPreviousButton")->isEnabled());
    EXPECT_EQ(layoutProblems(window.get()), QStringList());
    screenshot(QStringLiteral("staff_register_1050.png"));

    QTest::mouseClick(find<QPushButton>("staffNextButton"), Qt::LeftButton);
    // The page number and the rows can change at different moments, so both are part of the
    // condition.
    ASSERT_TRUE(waitUntil([&] { return staff().currentPage() == 2 && table()->model()->rowCount() == 1; }));
    // Numbering runs on across pages: the first row of page 2 follows the 50 rows of page 1.
    EXPECT_EQ(cell(0, EmployeeTableModel::No).toString(), "51");
    EXPECT_EQ(cell(0, EmployeeTableModel::NameNip, EmployeeTableModel::NipLineRole).toString(), "NIP: Belum diisi");
    EXPECT_EQ(cell(0, EmployeeTableModel::PhoneAccount).toString(), "0812");
    EXPECT_EQ(cell(0, EmployeeTableModel::PhoneAccount, EmployeeTableModel::AccountRole).toString(), "zaenal.tu");

    // Deleting the only row of the last page asks first, then shows it empty.
    tab->runAction(EmployeeAction::Delete, 0);
    auto *confirm = waitForDialog<ConfirmationDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Konfirmasi Hapus Pegawai");
    EXPECT_EQ(velto::test::child<QLabel>(confirm, "confirmationMessage")->text(), "Apakah Anda yakin ingin menghapus data pegawai Zaenal?");
    QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationConfirm"), Qt::LeftButton);
    // The total alone is not enough to wait for, because the page may still be loading after the
    // member is gone.
    ASSERT_TRUE(waitUntil([&] { return staff().totalCount() == 50 && !staff().isLoading(); }));
    spin(30);
    EXPECT_TRUE(find<QLabel>("staffEmptyLabel")->isVisible());
    // The delete leaves the pager on page 2, so the previous button has to stay usable to get back
    // to the 50 remaining members.
    EXPECT_TRUE(find<QPushButton>("staffPreviousButton")->isEnabled());
    EXPECT_EQ(find<QLabel>("staffPageLabel")->text(), "Halaman 2 dari 1");

    // The second pill shows today's staff attendance in the tab.
    QTest::mouseClick(find<QPushButton>("staffPresencePill"), Qt::LeftButton);
    auto *presence = find<QWidget>("presensiPegawaiPage");
    EXPECT_TRUE(presence->isVisible());
    EXPECT_NE(presence->findChild<PresensiPegawaiView *>(), nullptr);
    EXPECT_FALSE(table()->isVisible());
}

// Today's staff attendance is read when its page is first shown in a
// visit: a mark filed after the last read shows there at once.
TEST_F(StaffTabTest, TheAttendancePageReadsTodaysMarksWhenFirstShown)
{
    const qint64 ani = insertStaff("Ani", {{"nip", "198001012005012001"}});
    openTab();
    // Inserted after the tab was opened, so no read made while opening can have seen it. The date
    // is the fixture's fixed day, which is what makes it a mark of today.
    await(staffDb().insert(QStringLiteral("employee_attendances"),
                           Row{{"employee_id", ani}, {"nip", "198001012005012001"}, {"date", "2026-12-16"},
                               {"time_in", "07:05:00"}, {"status", "Terlambat"}, {"method", "Manual"},
                               {"sync_status", "synced"}}));
    QTest::mouseClick(find<QPushButton>("staffPresencePill"), Qt::LeftButton);
    auto *list = find<QListView>("attendanceStaffList");
    ASSERT_NE(list, nullptr);
    // The status is compared as well as the count, because a row for Ani alone would not prove
    // that her mark was read.
    EXPECT_TRUE(waitUntil([&] {
        return list->model()->rowCount() == 1
               && list->model()->index(0, 0).data(StaffAttendanceListModel::StatusRole).toString() == "Terlambat";
    }));
}

// The search text is held by the provider and not by the view. It looks at the subject too and
// ignores case: "matem" finds Budi through "Matematika".
TEST_F(StaffTabTest, SearchFollowsEveryKeystrokeAndOutlivesTheVisit)
{
    insertStaff("Siti Rahmawati", {{"subject", "Bahasa Indonesia"}});
    insertStaff("Budi Santoso", {{"subject", "Matematika"}});
    openTab();
    auto *search = find<QLineEdit>("staffSearchField");
    QTest::keyClicks(search, QStringLiteral("matem"));
    ASSERT_TRUE(waitUntil([&] { return staff().searchQuery() == "matem" && table()->model()->rowCount() == 1; }));
    EXPECT_EQ(cell(0, EmployeeTableModel::NameNip).toString(), "Budi Santoso");

    // A new visit: the field is empty, the register still searches.
    delete tab;
    openTab();
    EXPECT_TRUE(find<QLineEdit>("staffSearchField")->text().isEmpty());
    EXPECT_EQ(staff().searchQuery(), "matem");
    EXPECT_EQ(table()->model()->rowCount(), 1);
    // The field is already empty, and clearing an empty field signals no change. Typing one letter
    // first makes the clear a real change, which resets the search.
    QTest::keyClicks(find<QLineEdit>("staffSearchField"), QStringLiteral("s"));
    find<QLineEdit>("staffSearchField")->clear();
    ASSERT_TRUE(waitUntil([&] { return staff().searchQuery().isEmpty() && table()->model()->rowCount() == 2; }));
}

TEST_F(StaffTabTest, StatusFilterFromTheDropdownAndTheRibbonDialog)
{
    insertStaff("Ani", {{"employment_type", "PNS"}});
    insertStaff("Eka", {{"employment_type", "Honorer"}});
    insertStaff("Gita", {{"employment_type", "GTT"}});
    openTab();
    auto *status = find<QComboBox>("staffStatusFilter");
    status->setCurrentIndex(1);
    // Setting the index in code does not emit activated, which Qt reserves for a choice by the
    // user, so the test sends it itself.
    Q_EMIT status->activated(1);
    // The filter names a group, not a stored value: Ani's "PNS" falls under "PNS / Tetap Yayasan".
    ASSERT_TRUE(waitUntil([&] { return staff().typeFilter() == "PNS / Tetap Yayasan" && table()->model()->rowCount() == 1; }));

    TabKepegawaianView::showStatusAsnFilterDialog(window.get(), *scope);
    auto *dialog = waitForDialog<QDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Filter Status ASN Pegawai");
    // The dialog opens with the filter chosen in the dropdown already ticked, as both read the
    // same provider.
    auto *current = find<QPushButton>("statusAsnChoice1", dialog);
    EXPECT_TRUE(current->isChecked());
    EXPECT_TRUE(current->text().startsWith(QStringLiteral("\u2713")));
    QTest::mouseClick(find<QPushButton>("statusAsnChoice3", dialog), Qt::LeftButton);
    // This group takes in "Honorer" and "GTT", so Eka and Gita remain and Ani drops out.
    ASSERT_TRUE(waitUntil([&] { return staff().typeFilter() == "Honorer / GTT / PTT" && table()->model()->rowCount() == 2; }));
    EXPECT_FALSE(dialog->isVisible());
    // The dropdown names the filter it cannot offer.
    EXPECT_EQ(status->currentText(), "Honorer / GTT / PTT");

    // Opened a second time to show that closing the dialog without a choice leaves the filter
    // alone.
    TabKepegawaianView::showStatusAsnFilterDialog(window.get(), *scope);
    dialog = waitForDialog<QDialog>();
    QTest::mouseClick(find<QPushButton>("statusAsnClose", dialog), Qt::LeftButton);
    // No change is expected, so there is no condition to wait for; a short spin gives a wrong one
    // the chance to happen.
    spin(30);
    EXPECT_EQ(staff().typeFilter(), "Honorer / GTT / PTT");
    status->setCurrentIndex(0);
    Q_EMIT status->activated(0);
    ASSERT_TRUE(waitUntil([&] { return table()->model()->rowCount() == 3; }));
    EXPECT_EQ(status->count(), 5);
}

// The export sends the provider's filters as query values. The search goes out exactly as set,
// with the spaces around "an".
TEST_F(StaffTabTest, ExportsFromTheServerWithTheFiltersSent)
{
    insertStaff("Ani");
    openTab();
    // Set on the provider rather than through the widgets, so the request can only have taken the
    // values from there.
    staff().setTypeFilter(QStringLiteral("PPPK"));
    staff().setSearchQuery(QStringLiteral(" an "));
    ASSERT_TRUE(waitUntil([&] { return !staff().isLoading(); }));
    QTest::mouseClick(find<QPushButton>("staffExcelButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Data Pegawai berhasil diekspor (xlsx): ")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
    EXPECT_EQ(downloads(), QStringList{"Data_Pegawai_20261216_093005.xlsx"});
    // An xlsx file is a zip archive and those begin with "PK", so this tells the server's file
    // from a local CSV.
    EXPECT_TRUE(downloaded("Data_Pegawai_20261216_093005.xlsx").startsWith("PK"));
    const auto asked = server.requests("GET", "/employees/export/excel");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().query.value("type"), "PPPK");
    EXPECT_EQ(asked.first().query.value("search"), " an ");
    // One export makes one launch, which names the saved file among its arguments.
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_TRUE(launcher.calls.first().arguments.join(' ').contains("Data_Pegawai_20261216_093005.xlsx"));
}

TEST_F(StaffTabTest, WithoutTheServerThePageIsExportedLocally)
{
    // The dead server is set before the tab opens, so the export has nothing but the local rows to
    // work with.
    useServer(deadServer());
    // The values are chosen for the CSV and HTML rules: a quote and a comma in the name, a leading
    // "=" and "+", and a subject that is empty rather than absent.
    insertStaff("Ani \"Nona\", S.Pd", {{"nip", "=1+2"}, {"gender", "P"}, {"subject", ""}, {"phone", "+62812"},
                                      {"user_account", "ani"}});
    // The name starts with "<", which sorts before letters, so this member comes first in the file
    // although it was inserted second.
    insertStaff("<b>Budi</b>", {{"employment_type", "Honorer"}, {"is_active", 0}});
    openTab();

    QTest::mouseClick(find<QPushButton>("staffExcelButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Data Pegawai berhasil diekspor (Excel/CSV Lokal): ")));
    const QByteArray bytes = downloaded("Data_Pegawai_20261216_093005.csv");
    // The file begins with the three bytes of the UTF-8 byte order mark, by which spreadsheet
    // programs recognise the encoding. They are cut off before the lines are compared.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFNo,"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("No,Nama Lengkap,NIP,Jenis Kelamin,Status ASN,Jabatan,Mata Pelajaran,"
                                       "No Telepon,Status Akun,Status"));
    // Budi's row lacks several values: no gender is written as "Laki-laki", no NIP as an empty
    // cell, and no subject or phone as a dash.
    EXPECT_EQ(lines[1], "1,\"<b>Budi</b>\",\"\",\"Laki-laki\",\"Honorer\",\"Guru Mapel\",\"-\",\"-\",\"Belum Terhubung\","
                        "\"Non-Aktif\"");
    // Quotes inside a value are doubled. A value starting with "=" or "+" gets an apostrophe in
    // front, so that a spreadsheet shows it as text and does not calculate it. The empty subject
    // stays empty here, unlike the absent one above.
    EXPECT_EQ(lines[2], "2,\"Ani \"\"Nona\"\", S.Pd\",\"'=1+2\",\"Perempuan\",\"PNS\",\"Guru Mapel\",\"\",\"'+62812\","
                        "\"Terhubung\",\"Aktif\"");

    // One second later by the test clock, so the report's name ends in 093006 where the CSV's ends
    // in 093005.
    Clock::advanceForTests(1000);
    QTest::mouseClick(find<QPushButton>("staffPdfButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Laporan PDF Pegawai dibuka di peramban: ")));
    const QString html = QString::fromUtf8(downloaded("Laporan_Data_Pegawai_20261216_093006.html"));
    EXPECT_TRUE(html.contains("<h2>SMP NEGERI 3 WANORU</h2>"));
    // Markup in a name must be escaped in the report, or the browser would show the name in bold
    // instead of as it was typed.
    EXPECT_TRUE(html.contains("<td>&lt;b&gt;Budi&lt;/b&gt;</td>"));
    EXPECT_FALSE(html.contains("<b>Budi"));
    EXPECT_TRUE(html.contains("<td>Ani &quot;Nona&quot;, S.Pd</td>"));
    EXPECT_TRUE(html.contains("Dicetak pada: 16 Desember 2026 09:30"));
    EXPECT_TRUE(html.contains("window.onload = function() { window.print(); };"));
    // The CSV and the report were each opened once.
    EXPECT_EQ(launcher.calls.size(), 2);
}

// A page the server (or a proxy) sends instead of the file is not saved as
// the file: the local one is made, and the clerk reads why.
TEST_F(StaffTabTest, APageInsteadOfTheFileMakesTheLocalOne)
{
    insertStaff("Ani");
    openTab();
    struct Case
    {
        const char *name;
        FakeReply reply;
        // Whether the clerk is told why a local file was made. A body that is no file of the asked
        // type is explained; an empty body leads to the local file without a word.
        bool said;
    };
    const Case cases[] = {
        {"HTML page", FakeReply::rawText(200, "<html><body>Proxy: masuk dulu</body></html>", "text/html"), true},
        {"JSON message", FakeReply::json(200, QJsonObject{{"message", "Unauthenticated."}}), true},
        {"empty body", FakeReply::rawText(200, QByteArray(), "application/octet-stream"), false},
    };
    // Counts the exports. The clock moves on a second before each one because file names carry the
    // time to the second; two exports in the same second would share a name and leave fewer files
    // than counted.
    int second = 0;
    for (const auto &[button, path, local, extension] :
         {std::tuple{"staffExcelButton", "/employees/export/excel", "Data Pegawai berhasil diekspor (Excel/CSV Lokal): ",
                     "XLSX"},
          std::tuple{"staffPdfButton", "/employees/export/pdf", "Laporan PDF Pegawai dibuka di peramban: ", "PDF"}}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(button) + ": " + c.name);
            Clock::advanceForTests(1000);
            ++second;
            server.scriptNext("GET", QString::fromLatin1(path), c.reply);
            QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
            // The explanation comes before the usual success text and names the expected type,
            // "XLSX" or "PDF". For the empty body it is an empty string, so the plain success text
            // is awaited.
            const QString said = c.said ? QStringLiteral("Berkas dari server tidak dapat dipakai (bukan berkas %1), jadi "
                                                         "berkas dibuat dari data di komputer ini. ")
                                              .arg(QLatin1String(extension))
                                        : QString();
            ASSERT_TRUE(waitForSnackbar(said + QString::fromUtf8(local)));
            // An explained fallback is a warning even though a file was written; the silent one
            // counts as a success.
            EXPECT_EQ(snackbar()->currentKind(), c.said ? SnackbarKind::Warning : SnackbarKind::Success);
        }
    }
    // Local files only: no .xlsx or .pdf holds a page.
    for (const QString &name : downloads())
        EXPECT_TRUE(name.endsWith(".csv") || name.endsWith(".html")) << name.toStdString();
    // Two buttons with three replies each make six files, one for every export.
    EXPECT_EQ(downloads().size(), second);
}

// With the server's file refused and no folder to write in, the clerk reads
// why; the register stays as it was.
TEST_F(StaffTabTest, AnExportThatCannotBeWrittenSaysWhy)
{
    useServer(deadServer());
    insertStaff("Ani");
    openTab();
    const QString folder = QDir(home.path()).filePath("Downloads");
    // A plain file named Downloads takes the place of the folder, so the folder cannot be created
    // and no export can be written into it.
    QFile blocker(folder); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    for (const char *button : {"staffExcelButton", "staffPdfButton"}) {
        // Clears the message of the previous button, which starts with the same words and would
        // end the wait before the second export has failed.
        snackbar()->dismiss();
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal mengekspor data: "))) << button;
        EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
        EXPECT_TRUE(snackbar()->currentText().contains(folder)) << snackbar()->currentText().toStdString();
    }
    // Nothing was written, so nothing may be opened either.
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_EQ(table()->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1).toString(), "Ani");
}

// Calls the export functions directly, without a tab. The names stand for the start of a third
// page, members 101 to 103, yet both the CSV and the report number them 1 to 3.
TEST_F(StaffTabTest, LocalExportOfALaterPageNumbersFromOne)
{
    QList<EmployeeModel> page;
    for (int i = 0; i < 3; ++i) {
        EmployeeModel e;
        e.name = QStringLiteral("Guru %1").arg(101 + i);
        page << e;
    }
    const QString csv = QString::fromUtf8(staff_export::csvOf(page));
    // The line break in front ties the number to the start of a line, so digits elsewhere in the
    // text cannot match.
    EXPECT_TRUE(csv.contains("\n1,\"Guru 101\""));
    EXPECT_TRUE(csv.contains("\n3,\"Guru 103\""));
    const QString html = QString::fromUtf8(staff_export::htmlReportOf(page, QStringLiteral("SMP <Satu>"), Clock::now()));
    // The school's name is escaped like the members' names.
    EXPECT_TRUE(html.contains("<h2>SMP &lt;Satu&gt;</h2>"));
    EXPECT_TRUE(html.contains("<td class=\"center\">3</td><td>Guru 103</td>"));
}

TEST_F(StaffTabTest, AccountActionsAskFirstAndSayWhatTheServerDid)
{
    // The id the server gives is copied into the local row as server_id, so the requests about Ani
    // can reach her record.
    const QJsonObject onServer = server.addRecord("employees", QJsonObject{{"name", "Ani"}, {"nip", "198001"}});
    insertStaff("Ani", {{"nip", "198001"}, {"server_id", onServer.value("id").toInt()}});
    // A NIP of spaces only has to be treated as missing.
    insertStaff("Budi", {{"nip", "  "}});
    insertStaff("Citra", {{"nip", "77"}}); // never reached the server
    openTab();

    // Without a NIP only the alert shows.
    tab->runAction(EmployeeAction::ResetPassword, 1);
    QPointer<ConfirmationDialog> alert = waitForDialog<ConfirmationDialog>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "NIP Belum Diisi");
    EXPECT_EQ(velto::test::child<QLabel>(alert, "confirmationMessage")->text(),
              "Pegawai Budi belum memiliki NIP. Mohon lengkapi NIP terlebih dahulu untuk mereset kata sandi.");
    QTest::mouseClick(velto::test::child<QPushButton>(alert, "confirmationConfirm"), Qt::LeftButton);
    // The alert is the same kind of dialog as the confirmation that follows. While it is visible,
    // the next wait could return it instead.
    ASSERT_TRUE(waitUntil([&] { return !alert || !alert->isVisible(); }));
    // Accepting the alert closes it and sends no reset for Ani's record either, the only one the
    // server holds.
    EXPECT_EQ(server.count("POST", QStringLiteral("/employees/%1/reset-password").arg(onServer.value("id").toInt())), 0);

    // The reset confirmation shows the NIP; the server's answer follows in green.
    tab->runAction(EmployeeAction::ResetPassword, 0);
    auto *confirm = waitForDialog<ConfirmationDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Reset Kata Sandi?");
    EXPECT_EQ(find<QLabel>("confirmationHighlight", confirm)->text(), "198001");
    EXPECT_EQ(velto::test::child<QPushButton>(confirm, "confirmationConfirm")->text(), "Ya, Reset Sandi");
    screenshotOf(confirm, QStringLiteral("staff_reset_confirmation.png"));
    QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Kata sandi berhasil direset.")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);

    // Linking a member the server never stored is a failure, in red.
    tab->runAction(EmployeeAction::Link, 2);
    confirm = waitForDialog<ConfirmationDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Koneksikan Akun User?");
    EXPECT_EQ(velto::test::child<QLabel>(confirm, "confirmationMessage")->text(),
              "Hubungkan atau buatkan akun login baru di tabel users untuk Citra? Sandi awal otomatis menggunakan NIP.");
    screenshotOf(confirm, QStringLiteral("staff_link_confirmation.png"));
    QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal menghubungkan akun: ")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    // A failed link must not leave an account name in the local row, or the member would appear as
    // linked.
    EXPECT_TRUE(velto::read::isAbsent(staffRow("Citra").value("user_account")));

    // After the reset the member counts as linked: the link verifies it.
    ASSERT_TRUE(waitUntil([&] { return staff().employees().first().isConnected(); }));
    tab->runAction(EmployeeAction::Link, 0);
    confirm = waitForDialog<ConfirmationDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), "Sinkronkan Akun User?");
    EXPECT_EQ(velto::test::child<QLabel>(confirm, "confirmationMessage")->text(),
              "Pegawai Ani sudah terhubung dengan username \"198001\". Apakah ingin memverifikasi/sinkronkan koneksi?");
    EXPECT_EQ(velto::test::child<QPushButton>(confirm, "confirmationConfirm")->text(), "Ya, Sinkronkan");
    QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Akun user berhasil dihubungkan!")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
    // The clerk is told the account to pass on and its password.
    EXPECT_TRUE(snackbar()->currentText().endsWith(QStringLiteral(" Username: 198001. Sandi awal: NIP (198001).")))
        << snackbar()->currentText().toStdString();
}
