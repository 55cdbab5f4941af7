// The promotion, timetable and subjects sections of the academic tab as a
// clerk reaches them: the sample school server as its own process, sign in,
// the synchronisation, tab 4; then the program started again with the
// server gone (the sections show the local records).

#include "dev_server_process.h"
#include "shell_fixture.h"

#include "core/network/api_client.h"
#include "providers/academic_provider.h"
#include "views/academic/tab_akademik_view.h"
#include "support/find_child.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QTableView>

using velto::test::currentTab;

namespace velto::test {
namespace {

class AcademicSectionsRealPathTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        dev.stop();
        ShellFixture::TearDown();
    }

    AcademicProvider &academic() { return scope->get<AcademicProvider>(); }

    bool openAcademic()
    {
        mainWindow()->selectTab(RibbonTab::Academic);
        flushDeletes();
        spin(100);
        waitUntil([&] { return !academic().isLoading(); }, 20000);
        spin(200);
        return qobject_cast<TabAkademikView *>(currentTab(mainWindow())) != nullptr;
    }

    template<typename T>
    T *child(const QString &name)
    {
        return currentTab(mainWindow())->findChild<T *>(name);
    }

    void section(const QString &name)
    {
        academic().setActiveSection(name);
        spin(200);
    }

    // The promotion worklist of class 7A.
    int promotionRows()
    {
        section(QStringLiteral("promotion"));
        auto *source = child<QComboBox>(QStringLiteral("promotionSourceClass"));
        if (!source)
            return -1;
        const int i = source->findText(QStringLiteral("7A"), Qt::MatchStartsWith);
        if (i < 0)
            return -1;
        source->setCurrentIndex(i);
        Q_EMIT source->activated(i);
        waitUntil([&] { return !academic().isPromotionLoading(); });
        spin(150);
        auto *table = child<QTableView>(QStringLiteral("promotionWorklist"));
        return table ? table->model()->rowCount() : -1;
    }

    void shot(const QString &name)
    {
        spin(150);
        const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            EXPECT_TRUE(router->grab().save(QDir(QString::fromUtf8(dir)).filePath(name)));
    }

    // The three sections with what they show.
    void checkSections(const QString &prefix)
    {
        EXPECT_EQ(promotionRows(), 2); // Ahmad Fauzan and Nurul Aini
        shot(prefix + QStringLiteral("_promotion.png"));

        section(QStringLiteral("schedules"));
        auto *lessons = child<QListView>(QStringLiteral("boardLessons"));
        ASSERT_TRUE(lessons);
        EXPECT_EQ(lessons->model()->rowCount(), 2);
        shot(prefix + QStringLiteral("_timetable.png"));

        section(QStringLiteral("subjects"));
        auto *subjects = child<QTableView>(QStringLiteral("subjectsTable"));
        ASSERT_TRUE(subjects);
        EXPECT_EQ(subjects->model()->rowCount(), 4);
        shot(prefix + QStringLiteral("_subjects.png"));
    }

    DevServerProcess dev;
};

TEST_F(AcademicSectionsRealPathTest, SignInSyncOpenTheSectionsThenWithoutTheServer)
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
    QTest::mouseClick(velto::test::child<QPushButton>(login, "loginButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::main, 20000));
    AppProvider &app = scope->get<AppProvider>();
    ASSERT_TRUE(waitUntil([&] { return app.lastSyncedAtText().has_value() && !app.isSyncing(); }, 30000));

    ASSERT_TRUE(openAcademic());
    checkSections(QStringLiteral("real_sections_online"));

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
    checkSections(QStringLiteral("real_sections_offline"));
}

} // namespace
} // namespace velto::test
