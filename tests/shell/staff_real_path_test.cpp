// The staff tab as a clerk reaches it: the sample school server as its own
// process, sign in, the synchronisation, tab 3 with the synchronised staff;
// then the program started again with the server gone (the local register
// stays).

#include "real_path_fixture.h"

#include "providers/employee_provider.h"
#include "views/staff/employee_table_model.h"
#include "views/staff/tab_kepegawaian_view.h"

#include <QTableView>

namespace velto::test {
namespace {

class StaffRealPathTest : public RealPathFixture
{
protected:
    QStringList openStaffTab()
    {
        mainWindow()->selectTab(RibbonTab::Staff);
        flushDeletes();
        EmployeeProvider &staff = scope->get<EmployeeProvider>();
        waitUntil([&] { return !staff.isLoading() && !staff.employees().isEmpty(); });
        spin(300);
        QStringList names;
        auto *table = currentTab(mainWindow())->findChild<QTableView *>(QStringLiteral("staffTable"));
        if (!table)
            return names;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            names << table->model()->index(r, EmployeeTableModel::NameNip).data().toString();
        return names;
    }
};

TEST_F(StaffRealPathTest, SignInSyncOpenTheTabThenWithoutTheServer)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    ASSERT_FALSE(HasFatalFailure());

    const QStringList online = openStaffTab();
    ASSERT_TRUE(qobject_cast<TabKepegawaianView *>(currentTab(mainWindow())));
    EXPECT_TRUE(online.contains(QStringLiteral("Siti Rahmawati, S.Pd."))) << online.join(", ").toStdString();
    EXPECT_TRUE(online.contains(QStringLiteral("Agus Wijaya"))) << online.join(", ").toStdString();
    EXPECT_EQ(scope->get<EmployeeProvider>().pnsCount(), 3); // two PNS and one Tetap Yayasan
    shot(QStringLiteral("real_staff_online.png"));

    // The program again, with the server stopped.
    restartWithoutServer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(openStaffTab(), online);
    shot(QStringLiteral("real_staff_offline.png"));
}

} // namespace
} // namespace velto::test
