/*
 * Drives the add and edit form for staff members through the widgets of the running tab. A test
 * opens the tab, then the form by the add button, a row action or a ribbon command, fills in
 * fields and saves or cancels. The outcome is then read from the form, the snackbar, the local
 * table or the requests the fake server received. Saving is asynchronous, so checks on its result
 * wait for a condition first. A form that disappears counts as an accepted save; after a refusal
 * it stays open and is read again.
 */
#include "views/staff/staff_fixture.h"

#include "views/staff/employee_form_dialog.h"
#include "views/staff/staff_ribbon_commands.h"
#include "support/find_child.h"
#include "core/support/clock.h"
#include "widgets/form_fields.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QToolButton>

using namespace velto;
using namespace velto::test;

namespace {

// Adds form helpers to the staff tab fixture. They work on a shown tab, so openTab has to run
// before openForm.
class EmployeeFormTest : public StaffTabTest
{
protected:
    // A row opens that member for editing through the tab's action; no row presses the add button.
    // The result is null when no visible form turns up in time, so callers assert on it before
    // using it.
    EmployeeFormDialog *openForm(std::optional<int> row = std::nullopt)
    {
        if (row)
            tab->runAction(EmployeeAction::Edit, *row);
        else
            QTest::mouseClick(find<QPushButton>("staffAddButton"), Qt::LeftButton);
        return waitForDialog<EmployeeFormDialog>();
    }

    // Replaces the whole text of a field in one step, without key events. A missing field fails
    // the test, but the ASSERT leaves only this helper, so the calling test runs on.
    static void type(QWidget *dialog, const char *field, const QString &text)
    {
        auto *f = dialog->findChild<RecordTextField *>(QString::fromLatin1(field));
        ASSERT_NE(f, nullptr) << field;
        f->setText(text);
    }
    // A missing field gives a marker text instead of an empty one. Otherwise a check that a field
    // is empty, such as the join date of an edited member, would pass without the field being
    // there.
    static QString textIn(QWidget *dialog, const char *field)
    {
        auto *f = dialog->findChild<RecordTextField *>(QString::fromLatin1(field));
        return f ? f->text() : QStringLiteral("<missing>");
    }

};

} // namespace

TEST_F(EmployeeFormTest, NewMemberFromTheForm)
{
    // Replaces the fixture's date of 16 December before the form is opened, because the join date
    // is filled in from the clock by then. TearDown resets the clock.
    Clock::setForTests(QDateTime(QDate(2026, 9, 19), QTime(8, 0)));
    openTab();
    EmployeeFormDialog *form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLabel *>("employeeFormTitle")->text(), "Tambah Pegawai / Guru Baru");
    // A new member joins today.
    EXPECT_EQ(textIn(form, "employeeJoinDateField"), "19/09/2026");
    EXPECT_EQ(textIn(form, "employeePositionField"), "Guru Mapel");
    EXPECT_EQ(form->findChild<RecordTextField *>("employeeNameField")->input()->accessibleName(), "Nama Lengkap & Gelar *");
    EXPECT_EQ(form->findChild<RecordTextField *>("employeeNipField")->input()->accessibleName(), "NIP / NUPTK");
    EXPECT_EQ(find<QComboBox>("employeeStatusChoice", form)->currentText(), "PNS / Tetap Yayasan");

    // The name is the one required input.
    auto *save = find<QPushButton>("employeeSaveButton", form);
    EXPECT_EQ(save->text(), "Simpan Pegawai");
    // The spaces around the number serve two checks: the refused save must leave them in the
    // field, and the later accepted save must store "198001" without them.
    type(form, "employeeNipField", QStringLiteral(" 198001 "));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Nama lengkap pegawai wajib diisi")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(textIn(form, "employeeNipField"), " 198001 ");

    // The calendar writes dd/MM/yyyy; cancelling it keeps the text.
    std::vector<QDate> initial;
    // Opens the birth date calendar once and answers it: a date picks that day, no date presses
    // cancel. An ASSERT in here ends only the lambda, not the test.
    const auto pickBirthDate = [&](std::optional<QDate> answer) {
        QTest::mouseClick(find<QToolButton>("employeeBirthDatePicker", form), Qt::LeftButton);
        QCalendarWidget *calendar = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // The calendar is looked up from the main window, and only a visible one counts, since
            // a picker from an earlier pick may still exist hidden.
            for (QCalendarWidget *c : window->findChildren<QCalendarWidget *>(QStringLiteral("datePickerCalendar")))
                if (c->isVisible())
                    calendar = c;
            return calendar != nullptr;
        }));
        initial.push_back(calendar->selectedDate());
        EXPECT_EQ(calendar->minimumDate(), QDate(1940, 1, 1));
        EXPECT_EQ(calendar->maximumDate(), QDate(2020, 1, 1));
        // The picker may be deleted when it closes. The guarded pointer then turns null, and the
        // wait below takes either a deleted or a hidden picker as closed.
        QPointer<QWidget> picker = calendar->window();
        if (answer) {
            calendar->setSelectedDate(*answer);
            // Selecting a date in code does not emit activated, which Qt sends for a double click
            // or Enter, so the test emits it to finish the pick.
            Q_EMIT calendar->activated(*answer);
        } else {
            for (QPushButton *button : picker->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Batal"))
                    QTest::mouseClick(button, Qt::LeftButton);
        }
        ASSERT_TRUE(waitUntil([&] { return !picker || !picker->isVisible(); }));
    };
    pickBirthDate(QDate(1987, 3, 4));
    // The text is waited for separately, because the picker being closed does not prove that the
    // field has been written yet.
    ASSERT_TRUE(waitUntil([&] { return textIn(form, "employeeBirthDateField") == "04/03/1987"; }));
    pickBirthDate(std::nullopt);
    spin(100); // nothing follows a cancelled pick to wait for
    EXPECT_EQ(textIn(form, "employeeBirthDateField"), "04/03/1987");
    // Both openings start on 1 January 1985, the second one too, although the field already holds
    // 04/03/1987 by then.
    EXPECT_EQ(initial, (std::vector<QDate>{QDate(1985, 1, 1), QDate(1985, 1, 1)}));

    type(form, "employeeNameField", QStringLiteral("  Rina Marlina, S.Pd  "));
    // A position of spaces only counts as not filled in: the stored row below has the default
    // "Guru Mapel".
    type(form, "employeePositionField", QStringLiteral("   "));
    screenshotOf(form, QStringLiteral("staff_form_new.png"));
    // A second press while the first save runs adds nothing.
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    // Waits until the form is destroyed, not just hidden. From here on form and save point to
    // nothing, so the remaining checks use the provider, the table and the server.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<EmployeeFormDialog *>() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return staff().totalCount() == 1; }));
    ASSERT_TRUE(waitAnswered("POST", "/employees"));
    ASSERT_TRUE(waitUntil([&] { return !staff().isLoading(); }));
    // The count is read again after the request was answered and loading ended. A member added by
    // the second press could arrive after the first wait had already seen 1.
    EXPECT_EQ(staff().totalCount(), 1);
    // The lookup matches the exact name, so it finds a row only if the spaces typed around the
    // name were removed before storing. Otherwise the row is empty and the checks on it fail.
    const Row row = staffRow(QStringLiteral("Rina Marlina, S.Pd"));
    EXPECT_EQ(row.value("nip").toString(), "198001");
    EXPECT_EQ(row.value("position").toString(), "Guru Mapel");
    EXPECT_EQ(row.value("employment_type").toString(), "PNS / Tetap Yayasan");
    EXPECT_EQ(row.value("join_date").toString(), "19/09/2026");
    EXPECT_EQ(row.value("birth_date").toString(), "04/03/1987");
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/employees") == 1; }));
    // Sent as the form holds them.
    const QJsonObject sent = server.requests("POST", "/employees").first().body.toObject();
    EXPECT_EQ(sent.value("birth_date").toString(), "04/03/1987");
    EXPECT_EQ(sent.value("join_date").toString(), "19/09/2026");
    // No account was typed in: the stored row has one named after the trimmed NIP.
    EXPECT_EQ(row.value("user_account").toString(), "198001");
    // Listed as linked, offering to synchronise the account.
    ASSERT_TRUE(waitUntil([&] { return table()->model()->rowCount() == 1; }));
    EXPECT_EQ(cell(0, EmployeeTableModel::PhoneAccount, EmployeeTableModel::AccountRole).toString(), "198001");
    EXPECT_EQ(EmployeeRowDelegate::tooltip(EmployeeAction::Link, staff().employees().first()), "Sinkronkan Akun User");
}

// The form shows friendlier values than the row holds, and saving without a change must not write
// the shown type back: "PNS" appears as "PNS / Tetap Yayasan" but stays "PNS".
TEST_F(EmployeeFormTest, EditShowsTheStoredTypeAndDatesAsTheyAre)
{
    // The server holds the same member under id 7, and the local row carries that id as server_id.
    // This is what sends the save to PUT /employees/7 instead of creating a second member.
    server.addRecord("employees", QJsonObject{{"id", 7}, {"name", "Budi"}, {"employment_type", "PNS"}});
    insertStaff("Budi", {{"employment_type", "PNS"}, {"nik", "3204"}, {"server_id", 7}, {"user_account", "budi.s"},
                         {"birth_date", "1980-05-06"}});
    // The register lists members by name, so Budi, Citra and Dodi are rows 0, 1 and 2 in the calls
    // below.
    insertStaff("Citra", {{"employment_type", "Honorer"}});
    insertStaff("Dodi", {{"employment_type", "Guru Tamu"}, {"join_date", "01/07/2019"}});
    openTab();
    EmployeeFormDialog *form = openForm(0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLabel *>("employeeFormTitle")->text(), "Edit Data Pegawai / Guru");
    EXPECT_EQ(find<QPushButton>("employeeSaveButton", form)->text(), "Perbarui Pegawai");
    EXPECT_EQ(find<QComboBox>("employeeStatusChoice", form)->currentText(), "PNS / Tetap Yayasan");
    EXPECT_EQ(textIn(form, "employeeJoinDateField"), ""); // not known, not invented
    EXPECT_EQ(textIn(form, "employeeBirthDateField"), "06/05/1980"); // the server's ISO date in the form's format
    // Taken before saving, the record shows what the form hands on: the stored type rather than
    // the shown one, and the server id and account unchanged.
    const EmployeeModel record = form->buildRecord();
    EXPECT_EQ(record.employmentType, "PNS");
    EXPECT_EQ(record.nik, "3204");
    EXPECT_EQ(record.serverId, 7);
    EXPECT_EQ(record.userAccount, "budi.s");

    QTest::mouseClick(find<QPushButton>("employeeSaveButton", form), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<EmployeeFormDialog *>() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return server.count("PUT", "/employees/7") == 1; }));
    const Row row = staffRow(QStringLiteral("Budi"));
    EXPECT_EQ(row.value("employment_type").toString(), "PNS");
    // An unknown join date is still empty after the save; today's date is filled in for new
    // members, not here.
    EXPECT_EQ(row.value("join_date").toString(), "");
    EXPECT_EQ(row.value("server_id").toLongLong(), 7);
    EXPECT_EQ(server.requests("PUT", "/employees/7").first().body.toObject().value("birth_date").toString(), "06/05/1980");

    // Each stored type shows as the item of its group, or as itself.
    struct Case
    {
        int row;
        QString shown;
        QString kept;
    };
    // Row 1 holds "Honorer", which belongs to the group "Honorer / GTT". Row 2 holds "Guru Tamu",
    // which has no group and is shown under its own name. Both keep the stored word in the record.
    for (const Case &c : {Case{1, "Honorer / GTT", "Honorer"}, Case{2, "Guru Tamu", "Guru Tamu"}}) {
        QPointer<EmployeeFormDialog> edit = openForm(c.row);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(find<QComboBox>("employeeStatusChoice", edit)->currentText(), c.shown);
        EXPECT_EQ(edit->buildRecord().employmentType, c.kept);
        find<QPushButton>("employeeCancelButton", edit)->click();
        // The form must be closed before the next round, because waitForDialog accepts whichever
        // form is visible and could return this one again.
        ASSERT_TRUE(waitUntil([&] { return !edit || !edit->isVisible(); }));
    }
}

// Separates two failures. A server that answers with a refusal leaves nothing stored and the form
// open; a server that cannot be reached lets the member be stored here as pending, and the form
// closes.
TEST_F(EmployeeFormTest, ARefusalKeepsTheFormAndAStoppedServerLeavesTheMemberWaiting)
{
    openTab();
    EmployeeFormDialog *form = openForm();
    ASSERT_NE(form, nullptr);
    type(form, "employeeNameField", QStringLiteral("Rina"));
    type(form, "employeeNipField", QStringLiteral("198001"));
    type(form, "employeeAddressField", QStringLiteral("Jl. Melati 3"));
    // The scripted reply has to be in place before the click that sends the request it answers.
    server.scriptNext("POST", "/employees", FakeReply::json(422, QJsonObject{{"message", "NIP sudah terdaftar."}}));
    QTest::mouseClick(find<QPushButton>("employeeSaveButton", form), Qt::LeftButton);
    auto *error = find<QLabel>("employeeFormError", form);
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    // The message joins the form's own words, the server's message and the HTTP status. Only the
    // start is compared, so text may follow it.
    EXPECT_TRUE(error->text().startsWith("Gagal menyimpan data pegawai: NIP sudah terdaftar. (HTTP 422)"))
        << error->text().toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(textIn(form, "employeeNameField"), "Rina");
    EXPECT_EQ(textIn(form, "employeeAddressField"), "Jl. Melati 3");
    // The button must work again after a refusal: the second save below presses it on the same
    // form without typing anything anew.
    EXPECT_TRUE(find<QPushButton>("employeeSaveButton", form)->isEnabled());
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    EXPECT_TRUE(staffRow(QStringLiteral("Rina")).isEmpty()); // nothing applied here
    EXPECT_TRUE(server.records("employees").isEmpty());
    screenshotOf(form, QStringLiteral("staff_form_refused.png"));

    // The server stops: the member is kept here, and the clerk told it waits.
    server.stop();
    QTest::mouseClick(find<QPushButton>("employeeSaveButton", form), Qt::LeftButton);
    // The larger limit leaves the request time to fail, since the form closes only after the
    // server has proved unreachable.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<EmployeeFormDialog *>() == nullptr; }, 20000));
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Data pegawai disimpan di komputer ini, tetapi belum terkirim")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Warning);
    EXPECT_EQ(staffRow(QStringLiteral("Rina")).value("sync_status").toString(), "pending");
    EXPECT_EQ(staffRow(QStringLiteral("Rina")).value("address").toString(), "Jl. Melati 3");
    screenshot(QStringLiteral("staff_saved_offline.png"));
}

// Nothing is reloaded by hand between adding the member and using the account actions. The local
// member must therefore already know the id the server gave it, or the requests could not name it.
TEST_F(EmployeeFormTest, AccountActionsWorkRightAfterTheMemberIsAdded)
{
    openTab();
    EmployeeFormDialog *form = openForm();
    ASSERT_NE(form, nullptr);
    type(form, "employeeNameField", QStringLiteral("Ani Rahma"));
    type(form, "employeeNipField", QStringLiteral("198101"));
    QTest::mouseClick(find<QPushButton>("employeeSaveButton", form), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<EmployeeFormDialog *>() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return table()->model()->rowCount() == 1; }));
    ASSERT_EQ(server.records("employees").size(), 1);
    const qint64 serverId = server.records("employees").first().toObject().value("id").toInt();
    // Both paths are built from the id in the server's own record, so a count of 1 also proves
    // that the tab used that id.
    const QString linkPath = QStringLiteral("/employees/%1/connect-user").arg(serverId);
    const QString resetPath = QStringLiteral("/employees/%1/reset-password").arg(serverId);

    // Runs an account action on row 0, the only member, and accepts the confirmation. It returns
    // once the button is pressed; the answer comes later, so each caller waits for the snackbar.
    const auto confirmAction = [&](EmployeeAction action) {
        tab->runAction(action, 0);
        auto *confirm = waitForDialog<ConfirmationDialog>();
        ASSERT_NE(confirm, nullptr);
        QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationConfirm"), Qt::LeftButton);
    };
    confirmAction(EmployeeAction::Link);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Akun user berhasil dihubungkan!")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
    EXPECT_EQ(server.count("POST", linkPath), 1);
    confirmAction(EmployeeAction::ResetPassword);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Kata sandi berhasil direset.")));
    EXPECT_EQ(server.count("POST", resetPath), 1);

    // A refusal in the server's words, then a stopped server: red, with the reason.
    server.scriptNext("POST", resetPath, FakeReply::json(422, QJsonObject{{"message", "Akun pegawai dikunci."}}));
    confirmAction(EmployeeAction::ResetPassword);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal mereset kata sandi: Akun pegawai dikunci. (HTTP 422)")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    screenshot(QStringLiteral("staff_reset_refused.png"));
    server.stop();
    confirmAction(EmployeeAction::Link);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal menghubungkan akun: server tidak dapat dijangkau."), 20000));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
}

TEST_F(EmployeeFormTest, AFailedSaveKeepsTheFormAndItsInput)
{
    openTab();
    EmployeeFormDialog *form = openForm();
    ASSERT_NE(form, nullptr);
    type(form, "employeeNameField", QStringLiteral("Rina"));
    type(form, "employeeAddressField", QStringLiteral("Jl. Melati 3"));
    // Without its table the local database cannot store the member, while the server keeps
    // running. The table is dropped after openTab, which reads it, and staffRow can no longer be
    // used afterwards.
    await(staffDb().execute(QStringLiteral("DROP TABLE employees")));
    QTest::mouseClick(find<QPushButton>("employeeSaveButton", form), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("employeeFormError", form)->isVisible(); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(textIn(form, "employeeAddressField"), "Jl. Melati 3");
    EXPECT_TRUE(find<QPushButton>("employeeSaveButton", form)->isEnabled());
    EXPECT_TRUE(snackbar()->currentText().startsWith("Gagal"));
    screenshotOf(form, QStringLiteral("staff_form_failed.png"));
}


TEST_F(EmployeeFormTest, TheRibbonOpensTheFormAndTheStatusFilter)
{
    openTab();
    // The commands get the services and the window from this context and no pointer to the tab.
    RibbonContext context;
    context.scope = scope.get();
    context.window = window.get();
    const QList<RibbonCommandGroup> groups = staffRibbonGroups(context);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().caption, "Aksi GTK");
    // The size is asserted because both commands are taken by index below.
    ASSERT_EQ(groups.first().commands.size(), 2);
    EXPECT_EQ(groups.first().commands[0].label, "Tambah Pegawai");
    EXPECT_EQ(groups.first().commands[1].label, "Status ASN");

    groups.first().commands[0].action();
    QPointer<EmployeeFormDialog> form = waitForDialog<EmployeeFormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLabel *>("employeeFormTitle")->text(), "Tambah Pegawai / Guru Baru");
    find<QPushButton>("employeeCancelButton", form)->click();
    // The form has to be gone before the next command: the wait for a plain QDialog takes any
    // visible dialog, and only the object name tells which one came.
    ASSERT_TRUE(waitUntil([&] { return !form || !form->isVisible(); }));
    EXPECT_EQ(staff().totalCount(), 0);

    groups.first().commands[1].action();
    QDialog *filter = waitForDialog<QDialog>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->objectName(), "statusAsnDialog");
}
