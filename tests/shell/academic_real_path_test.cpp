// The academic tab as a clerk reaches it: the sample school server as its
// own process, sign in, the synchronisation, tab 4 with the synchronised
// classes as cards and as a table; then the program started again with the
// server gone (the local classes stay).

#include "real_path_fixture.h"

#include "providers/academic_provider.h"
#include "views/academic/tab_akademik_view.h"
#include "support/find_child.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QTableView>

using velto::test::currentTab;

namespace velto::test {
namespace {

class AcademicRealPathTest : public RealPathFixture
{
protected:
    TabAkademikView *openAcademic()
    {
        mainWindow()->selectTab(RibbonTab::Academic);
        flushDeletes();
        AcademicProvider &academic = scope->get<AcademicProvider>();
        spin(100);
        waitUntil([&] { return !academic.isLoading(); }, 20000);
        spin(200);
        return qobject_cast<TabAkademikView *>(currentTab(mainWindow()));
    }

    QStringList shownClasses()
    {
        QStringList out;
        auto *grid = currentTab(mainWindow())->findChild<QListView *>(QStringLiteral("classGrid"));
        if (!grid)
            return out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString();
        return out;
    }

    void bothViews(const QString &prefix)
    {
        AcademicProvider &academic = scope->get<AcademicProvider>();
        academic.setClassViewMode(velto::ClassViewMode::Grid);
        shot(prefix + QStringLiteral("_grid.png"));
        academic.setClassViewMode(velto::ClassViewMode::Table);
        auto *table = currentTab(mainWindow())->findChild<QTableView *>(QStringLiteral("classTable"));
        ASSERT_TRUE(table);
        EXPECT_TRUE(table->isVisible());
        shot(prefix + QStringLiteral("_table.png"));
        academic.setClassViewMode(velto::ClassViewMode::Grid);
    }
};

TEST_F(AcademicRealPathTest, SignInSyncOpenTheTabThenWithoutTheServer)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(openAcademic());
    const QStringList online = shownClasses();
    EXPECT_EQ(online, (QStringList{QStringLiteral("7A"), QStringLiteral("8A"), QStringLiteral("9A")}));
    bothViews(QStringLiteral("real_academic_online"));

    // The program again, with the server stopped.
    restartWithoutServer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openAcademic());
    EXPECT_EQ(shownClasses(), online);
    bothViews(QStringLiteral("real_academic_offline"));
}

} // namespace
} // namespace velto::test
