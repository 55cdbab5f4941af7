// The letters tab as a clerk reaches it: the sample school server as its own
// process, sign in, the synchronisation, the tab with the synchronised
// records; then the program started again with the server gone.

#include "dev_server_process.h"
#include "shell_fixture.h"

#include "core/network/api_client.h"
#include "providers/letter_provider.h"
#include "views/letters/tab_persuratan_view.h"
#include "support/find_child.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QRandomGenerator>
#include <QTcpServer>

using velto::test::child;
using velto::test::currentTab;

namespace velto::test {
namespace {

class LettersRealPathTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        stopServer();
        ShellFixture::TearDown();
    }

    bool startServer() { return dev.start(); }

    void stopServer() { dev.stop(); }

    TabPersuratanView *openLettersTab()
    {
        OfficeRibbonScaffold *main = mainWindow();
        main->selectTab(RibbonTab::Letters);
        flushDeletes();
        auto *tab = qobject_cast<TabPersuratanView *>(currentTab(main));
        EXPECT_TRUE(tab);
        if (tab)
            EXPECT_TRUE(waitUntil([&] { return !tab->isLoadingStudents && !tab->isLoadingEmployees; }));
        spin(300);
        return tab;
    }

    void screenshot(const QString &name)
    {
        // The picker and the card of the synchronised student in view.
        if (auto *tab = qobject_cast<TabPersuratanView *>(currentTab(mainWindow()))) {
            auto *panel = tab->findChild<QWidget *>(QStringLiteral("letterLeftPanel"));
            auto *card = tab->findChild<QWidget *>(QStringLiteral("studentCard"));
            if (auto *scroll = panel ? panel->findChild<QScrollArea *>() : nullptr; scroll && card)
                scroll->ensureWidgetVisible(card, 0, 20);
        }
        spin(100);
        const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            EXPECT_TRUE(router->grab().save(QDir(QString::fromUtf8(dir)).filePath(name)));
    }

    DevServerProcess dev;
};

TEST_F(LettersRealPathTest, SignInSyncOpenTheTabThenWithoutTheServer)
{
    if (!startServer())
        GTEST_SKIP() << "the sample school server is not built";
    const QString address = QStringLiteral("http://127.0.0.1:%1/api").arg(dev.port());
    storeServer(address);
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

    TabPersuratanView *tab = openLettersTab();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(tab->allStudents.isEmpty()) << "the synchronised students";
    EXPECT_FALSE(tab->allEmployees.isEmpty()) << "the synchronised staff";
    EXPECT_TRUE(waitUntil([&] { return !scope->get<LetterProvider>().templates().isEmpty(); }));
    const QString firstStudent = tab->allStudents.first().name;
    spin(300);
    screenshot(QStringLiteral("real_online.png"));

    // The program again, with the server stopped: the local records remain.
    stopServer();
    router.reset();
    flushDeletes();
    scope.reset();
    ApiClient::instance().resetClient();
    startRouter();
    router->resize(1050, 700);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main, 20000));
    tab = openLettersTab();
    ASSERT_TRUE(tab);
    ASSERT_FALSE(tab->allStudents.isEmpty());
    EXPECT_EQ(tab->allStudents.first().name, firstStudent);
    EXPECT_TRUE(waitUntil([&] { return !scope->get<LetterProvider>().templates().isEmpty(); }));
    spin(500);
    screenshot(QStringLiteral("real_offline.png"));
}

} // namespace
} // namespace velto::test
