// The promotion, timetable and subjects sections of the academic tab as a
// clerk reaches them: the sample school server as its own process, sign in,
// the synchronisation, tab 4; then the program started again with the
// server gone (the sections show the local records).

#include "real_path_fixture.h"

#include "providers/academic_provider.h"
#include "views/academic/tab_akademik_view.h"
#include "support/find_child.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QListView>
#include <QTableView>

using velto::test::currentTab;

namespace velto::test {
namespace {

class AcademicSectionsRealPathTest : public RealPathFixture
{
protected:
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

    void section(velto::AcademicSection name)
    {
        academic().setActiveSection(name);
        spin(200);
    }

    // The promotion worklist of class 7A.
    int promotionRows()
    {
        section(velto::AcademicSection::Promotion);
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

    // The three sections with what they show.
    void checkSections(const QString &prefix)
    {
        EXPECT_EQ(promotionRows(), 2); // Ahmad Fauzan and Nurul Aini
        shot(prefix + QStringLiteral("_promotion.png"));

        section(velto::AcademicSection::Schedules);
        auto *lessons = child<QListView>(QStringLiteral("boardLessons"));
        ASSERT_TRUE(lessons);
        EXPECT_EQ(lessons->model()->rowCount(), 2);
        shot(prefix + QStringLiteral("_timetable.png"));

        section(velto::AcademicSection::Subjects);
        auto *subjects = child<QTableView>(QStringLiteral("subjectsTable"));
        ASSERT_TRUE(subjects);
        EXPECT_EQ(subjects->model()->rowCount(), 4);
        shot(prefix + QStringLiteral("_subjects.png"));
    }
};

TEST_F(AcademicSectionsRealPathTest, SignInSyncOpenTheSectionsThenWithoutTheServer)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(openAcademic());
    checkSections(QStringLiteral("real_sections_online"));

    // The program again, with the server stopped.
    restartWithoutServer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openAcademic());
    checkSections(QStringLiteral("real_sections_offline"));
}

} // namespace
} // namespace velto::test
