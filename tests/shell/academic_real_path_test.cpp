// The academic tab as a clerk reaches it: the sample school server as its
// own process, sign in, the synchronisation, tab 4 with the synchronised
// classes as cards and as a table; then the program started again with the
// server gone (the local classes stay).

#include "dev_server_process.h"
#include "shell_fixture.h"

#include "core/network/api_client.h"
#include "providers/academic_provider.h"
#include "views/academic/tab_akademik_view.h"
#include "support/find_child.h"

#include <QApplication>

#include <QAbstractItemModel>
#include <QDir>
#include <QListView>
#include <QTableView>

using velto::test::child;
using velto::test::currentTab;

namespace velto::test {
namespace {

class AcademicRealPathTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        dev.stop();
        ShellFixture::TearDown();
    }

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
            out << grid->model()->index(r, 1).data().toString();
        return out;
    }

    void shot(const QString &name)
    {
        spin(150);
        const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            EXPECT_TRUE(router->grab().save(QDir(QString::fromUtf8(dir)).filePath(name)));
    }

    void bothViews(const QString &prefix)
    {
        AcademicProvider &academic = scope->get<AcademicProvider>();
        academic.setClassViewMode(QStringLiteral("grid"));
        shot(prefix + QStringLiteral("_grid.png"));
        academic.setClassViewMode(QStringLiteral("table"));
        auto *table = currentTab(mainWindow())->findChild<QTableView *>(QStringLiteral("classTable"));
        ASSERT_TRUE(table);
        EXPECT_TRUE(table->isVisible());
        shot(prefix + QStringLiteral("_table.png"));
        academic.setClassViewMode(QStringLiteral("grid"));
    }

    DevServerProcess dev;
};

TEST_F(AcademicRealPathTest, SignInSyncOpenTheTabThenWithoutTheServer)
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

    ASSERT_TRUE(openAcademic());
    const QStringList online = shownClasses();
    EXPECT_EQ(online, (QStringList{QStringLiteral("7A"), QStringLiteral("8A"), QStringLiteral("9A")}));
    bothViews(QStringLiteral("real_academic_online"));

    // The program again, with the server stopped.
    dev.stop();
    router.reset();
    flushDeletes();
    scope.reset();
    ApiClient::instance().resetClient();
    startRouter();
    router->resize(1050, 700);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main, 20000));
    ASSERT_TRUE(openAcademic());
    EXPECT_EQ(shownClasses(), online);
    bothViews(QStringLiteral("real_academic_offline"));
}

} // namespace
} // namespace velto::test
