#include "views/staff/staff_fixture.h"

#include "views/staff/employee_form_dialog.h"
#include "views/staff/staff_ribbon_commands.h"
#include "widgets/record_form_fields.h"

#include <QToolButton>

using namespace velto;
using namespace velto::test;

namespace {

class EmployeeFormTest : public StaffTabTest
{
protected:
    void TearDown() override
    {
        EmployeeFormDialog::setDatePickerForTests({});
        StaffTabTest::TearDown();
    }

    EmployeeFormDialog *openForm(std::optional<int> row = std::nullopt)
    {
        if (row)
            tab->runAction(EmployeeAction::Edit, *row);
        else
            QTest::mouseClick(find<QPushButton>("staffAddButton"), Qt::LeftButton);
        return waitForDialog<EmployeeFormDialog>();
    }

    static void type(QWidget *dialog, const char *field, const QString &text)
    {
        auto *f = dialog->findChild<RecordTextField *>(QString::fromLatin1(field));
        ASSERT_NE(f, nullptr) << field;
        f->setText(text);
    }
    static QString textIn(QWidget *dialog, const char *field)
    {
        auto *f = dialog->findChild<RecordTextField *>(QString::fromLatin1(field));
        return f ? f->text() : QStringLiteral("<missing>");
    }

};

} // namespace

TEST_F(EmployeeFormTest, NewMemberFromTheForm)
{
    openTab();
    EmployeeFormDialog *form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLabel *>("employeeFormTitle")->text(), "Tambah Pegawai / Guru Baru");
    EXPECT_EQ(textIn(form, "employeeJoinDateField"), "16/12/2026");
    EXPECT_EQ(textIn(form, "employeePositionField"), "Guru Mapel");
    EXPECT_EQ(form->findChild<RecordTextField *>("employeeNameField")->input()->accessibleName(), "Nama Lengkap & Gelar *");
    EXPECT_EQ(form->findChild<RecordTextField *>("employeeNipField")->input()->accessibleName(), "NIP / NUPTK");
    EXPECT_EQ(find<QComboBox>("employeeStatusChoice", form)->currentText(), "PNS / Tetap Yayasan");

    // The name is the one required input.
    auto *save = find<QPushButton>("employeeSaveButton", form);
    EXPECT_EQ(save->text(), "Simpan Pegawai");
    type(form, "employeeNipField", QStringLiteral(" 198001 "));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Nama lengkap pegawai wajib diisi")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(textIn(form, "employeeNipField"), " 198001 ");

    // The calendar writes dd/MM/yyyy; cancelling it keeps the text.
    std::vector<QDate> initial;
    std::optional<QDate> answer = QDate(1987, 3, 4);
    EmployeeFormDialog::setDatePickerForTests([&](const EmployeeFormDialog::PickerRange &r, QWidget *) {
        initial.push_back(r.initial);
        EXPECT_EQ(r.first, QDate(1940, 1, 1));
        EXPECT_EQ(r.last, QDate(2020, 1, 1));
        return answer;
    });
    QTest::mouseClick(find<QToolButton>("employeeBirthDatePicker", form), Qt::LeftButton);
    EXPECT_EQ(textIn(form, "employeeBirthDateField"), "04/03/1987");
    answer.reset();
    QTest::mouseClick(find<QToolButton>("employeeBirthDatePicker", form), Qt::LeftButton);
    EXPECT_EQ(textIn(form, "employeeBirthDateField"), "04/03/1987");
    EXPECT_EQ(initial, (std::vector<QDate>{QDate(1985, 1, 1), QDate(1985, 1, 1)}));

    type(form, "employeeNameField", QStringLiteral("  Rina Marlina, S.Pd  "));
    type(form, "employeePositionField", QStringLiteral("   "));
    screenshotOf(form, QStringLiteral("staff_form_new.png"));
    // A second press while the first save runs adds nothing.
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<EmployeeFormDialog *>() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return staff().totalCount() == 1; }));
    spin(100);
    EXPECT_EQ(staff().totalCount(), 1);
    const Row row = staffRow(QStringLiteral("Rina Marlina, S.Pd"));
    EXPECT_EQ(row.value("nip").toString(), "198001");
    EXPECT_EQ(row.value("position").toString(), "Guru Mapel");
    EXPECT_EQ(row.value("employment_type").toString(), "PNS / Tetap Yayasan");
    EXPECT_EQ(row.value("join_date").toString(), "16/12/2026");
    EXPECT_EQ(row.value("birth_date").toString(), "04/03/1987");
    EXPECT_EQ(row.value("user_account").toString(), "198001");
    // Listed as linked, offering to synchronise the account.
    ASSERT_TRUE(waitUntil([&] { return table()->model()->rowCount() == 1; }));
    EXPECT_EQ(cell(0, EmployeeTableModel::PhoneAccount, EmployeeTableModel::AccountRole).toString(), "198001");
    EXPECT_EQ(EmployeeRowDelegate::tooltip(EmployeeAction::Link, staff().employees().first()), "Sinkronkan Akun User");
}

TEST_F(EmployeeFormTest, EditKeepsTheStoredTypeAndFillsAMissingJoinDate)
{
    insertStaff("Budi", {{"employment_type", "PNS"}, {"nik", "3204"}, {"server_id", 7}, {"user_account", "budi.s"}});
    openTab();
    EmployeeFormDialog *form = openForm(0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLabel *>("employeeFormTitle")->text(), "Edit Data Pegawai / Guru");
    EXPECT_EQ(find<QPushButton>("employeeSaveButton", form)->text(), "Perbarui Pegawai");
    EXPECT_EQ(find<QComboBox>("employeeStatusChoice", form)->currentText(), "PNS / Tetap Yayasan");
    EXPECT_EQ(textIn(form, "employeeJoinDateField"), "16/12/2026");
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
    EXPECT_EQ(row.value("join_date").toString(), "16/12/2026");
    EXPECT_EQ(row.value("server_id").toLongLong(), 7);
}

TEST_F(EmployeeFormTest, AFailedSaveKeepsTheFormAndItsInput)
{
    openTab();
    EmployeeFormDialog *form = openForm();
    ASSERT_NE(form, nullptr);
    type(form, "employeeNameField", QStringLiteral("Rina"));
    type(form, "employeeAddressField", QStringLiteral("Jl. Melati 3"));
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
    RibbonContext context;
    context.scope = scope.get();
    context.window = window.get();
    const QList<RibbonCommandGroup> groups = staffRibbonGroups(context);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().caption, "Aksi GTK");
    ASSERT_EQ(groups.first().commands.size(), 2);
    EXPECT_EQ(groups.first().commands[0].label, "Tambah Pegawai");
    EXPECT_EQ(groups.first().commands[1].label, "Status ASN");

    groups.first().commands[0].action();
    QPointer<EmployeeFormDialog> form = waitForDialog<EmployeeFormDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QLabel *>("employeeFormTitle")->text(), "Tambah Pegawai / Guru Baru");
    find<QPushButton>("employeeCancelButton", form)->click();
    ASSERT_TRUE(waitUntil([&] { return !form || !form->isVisible(); }));
    EXPECT_EQ(staff().totalCount(), 0);

    groups.first().commands[1].action();
    QDialog *filter = waitForDialog<QDialog>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->objectName(), "statusAsnDialog");
}
