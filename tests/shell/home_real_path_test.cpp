// The home tab as a clerk sees it after signing in: the window opens on it,
// the synchronisation runs, the cards show the synchronised registers; then
// the program started again with the server gone shows the same local counts.

#include "dev_server_process.h"
#include "shell_fixture.h"

#include "core/network/api_client.h"
#include "providers/academic_provider.h"
#include "providers/employee_provider.h"
#include "providers/letter_provider.h"
#include "providers/student_provider.h"
#include "views/home/tab_beranda_view.h"
#include "support/find_child.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using velto::test::child;
using velto::test::currentTab;

namespace velto::test {
namespace {

class HomeRealPathTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        dev.stop();
        ShellFixture::TearDown();
    }

    // The figure of a card as shown.
    QString figure(const QString &card)
    {
        auto *tab = qobject_cast<TabBerandaView *>(currentTab(mainWindow()));
        QWidget *box = tab ? tab->findChild<QWidget *>(card) : nullptr;
        QLabel *value = box ? box->findChild<QLabel *>(QStringLiteral("statValue")) : nullptr;
        return value ? value->text() : QString();
    }

    bool waitForFigures()
    {
        StudentProvider &students = scope->get<StudentProvider>();
        LetterProvider &letters = scope->get<LetterProvider>();
        AcademicProvider &academic = scope->get<AcademicProvider>();
        const bool loaded = waitUntil([&] {
            return students.totalCount() > 0 && !letters.letters().isEmpty() && !academic.classes().isEmpty()
                   && !academic.isLoading();
        }, 30000);
        spin(400);
        if (!loaded)
            ADD_FAILURE() << "students " << students.totalCount() << " letters " << letters.letters().size() << " classes "
                          << academic.classes().size();
        return loaded;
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

TEST_F(HomeRealPathTest, SignInSyncTheHomeTabThenWithoutTheServer)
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

    ASSERT_TRUE(qobject_cast<TabBerandaView *>(currentTab(mainWindow()))) << "the window opens on the home tab";
    ASSERT_TRUE(waitForFigures());
    const QString students = QString::number(scope->get<StudentProvider>().totalCount());
    const QString letters = QString::number(scope->get<LetterProvider>().totalLetters());
    EXPECT_EQ(figure(QStringLiteral("studentsCard")), students);
    EXPECT_EQ(figure(QStringLiteral("lettersCard")), letters);
    EXPECT_EQ(figure(QStringLiteral("classesCard")), QString::number(scope->get<AcademicProvider>().classes().size()));
    screenshot(QStringLiteral("home_real_online.png"));

    dev.stop();
    router.reset();
    flushDeletes();
    scope.reset();
    ApiClient::instance().resetClient();
    startRouter();
    router->resize(1050, 700);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main, 20000));
    ASSERT_TRUE(qobject_cast<TabBerandaView *>(currentTab(mainWindow())));
    ASSERT_TRUE(waitForFigures());
    EXPECT_EQ(figure(QStringLiteral("studentsCard")), students);
    EXPECT_EQ(figure(QStringLiteral("lettersCard")), letters);
    screenshot(QStringLiteral("home_real_offline.png"));
}

} // namespace
} // namespace velto::test
