// The students tab as a clerk reaches it: the sample school server as its own
// process, sign in, the synchronisation, the tab with the synchronised
// students; then the program started again with the server gone.

#include "dev_server_process.h"
#include "shell_fixture.h"

#include "core/network/api_client.h"
#include "providers/student_provider.h"
#include "views/students/tab_siswa_view.h"
#include "support/find_child.h"

#include <QDir>
#include <QLabel>
#include <QTableView>

using velto::test::child;
using velto::test::currentTab;

namespace velto::test {
namespace {

class StudentsRealPathTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        dev.stop();
        ShellFixture::TearDown();
    }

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

    void screenshot(const QString &name)
    {
        spin(100);
        const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            EXPECT_TRUE(router->grab().save(QDir(QString::fromUtf8(dir)).filePath(name)));
    }

    DevServerProcess dev;
};

TEST_F(StudentsRealPathTest, SignInSyncOpenTheTabThenWithoutTheServer)
{
    if (!dev.start())
        GTEST_SKIP() << "the sample school server is not built";
    storeServer(QStringLiteral("http://127.0.0.1:%1/api").arg(dev.port()));
    ApiClient::instance().resetClient();

    startRouter();
    router->resize(1050, 700);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::login));
    LoginView *login = loginView();
    ASSERT_TRUE(waitForLoginIdle(login));
    typeCredentials(login, QStringLiteral("admin@sekolah.test"), QStringLiteral("velto123"));
    QTest::mouseClick(child<QPushButton>(login, "loginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main, 20000));
    AppProvider &app = scope->get<AppProvider>();
    ASSERT_TRUE(waitUntil([&] { return app.lastSyncedAtText().has_value() && !app.isSyncing(); }, 30000));

    TabSiswaView *tab = openStudentsTab();
    ASSERT_TRUE(tab);
    auto *table = tab->findChild<QTableView *>(QStringLiteral("studentsTable"));
    ASSERT_TRUE(table);
    ASSERT_GT(table->model()->rowCount(), 0) << "the synchronised students";
    const QString first = table->model()->index(0, 1).data().toString();
    const int total = scope->get<StudentProvider>().totalCount();
    screenshot(QStringLiteral("students_real_online.png"));

    // The program again, with the server stopped: the local register remains.
    dev.stop();
    router.reset();
    flushDeletes();
    scope.reset();
    ApiClient::instance().resetClient();
    startRouter();
    router->resize(1050, 700);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main, 20000));
    tab = openStudentsTab();
    ASSERT_TRUE(tab);
    table = tab->findChild<QTableView *>(QStringLiteral("studentsTable"));
    ASSERT_TRUE(table);
    ASSERT_GT(table->model()->rowCount(), 0);
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), first);
    EXPECT_EQ(scope->get<StudentProvider>().totalCount(), total);
    screenshot(QStringLiteral("students_real_offline.png"));
}

} // namespace
} // namespace velto::test
