// The students tab as a clerk reaches it: the sample school server as its own
// process, sign in, the synchronisation, the tab with the synchronised
// students; then the program started again with the server gone.

#include "real_path_fixture.h"

#include "providers/student_provider.h"
#include "views/students/tab_siswa_view.h"
#include "support/find_child.h"

#include <QTableView>

using velto::test::currentTab;

namespace velto::test {
namespace {

class StudentsRealPathTest : public RealPathFixture
{
protected:
    TabSiswaView *openStudentsTab()
    {
        OfficeRibbonScaffold *main = mainWindow();
        main->selectTab(RibbonTab::Students);
        flushDeletes();
        auto *tab = qobject_cast<TabSiswaView *>(currentTab(main));
        EXPECT_TRUE(tab);
        StudentProvider &students = scope->get<StudentProvider>();
        EXPECT_TRUE(waitUntil([&] { return !students.isLoading() && students.totalCount() > 0; }));
        spin(400);
        return tab;
    }
};

TEST_F(StudentsRealPathTest, SignInSyncOpenTheTabThenWithoutTheServer)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    ASSERT_FALSE(HasFatalFailure());

    TabSiswaView *tab = openStudentsTab();
    ASSERT_TRUE(tab);
    auto *table = tab->findChild<QTableView *>(QStringLiteral("studentsTable"));
    ASSERT_TRUE(table);
    ASSERT_GT(table->model()->rowCount(), 0) << "the synchronised students";
    const QString first = table->model()->index(0, 1).data().toString();
    const int total = scope->get<StudentProvider>().totalCount();
    shot(QStringLiteral("students_real_online.png"));

    // The program again, with the server stopped: the local register remains.
    restartWithoutServer();
    ASSERT_FALSE(HasFatalFailure());
    tab = openStudentsTab();
    ASSERT_TRUE(tab);
    table = tab->findChild<QTableView *>(QStringLiteral("studentsTable"));
    ASSERT_TRUE(table);
    ASSERT_GT(table->model()->rowCount(), 0);
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), first);
    EXPECT_EQ(scope->get<StudentProvider>().totalCount(), total);
    shot(QStringLiteral("students_real_offline.png"));
}

} // namespace
} // namespace velto::test
