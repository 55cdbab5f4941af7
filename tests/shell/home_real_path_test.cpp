// The home tab as a clerk sees it after signing in: the window opens on it,
// the synchronisation runs, the cards show the synchronised registers; then
// the program started again with the server gone shows the same local counts.

#include "real_path_fixture.h"

#include "providers/academic_provider.h"
#include "providers/employee_provider.h"
#include "providers/letter_provider.h"
#include "providers/student_provider.h"
#include "views/home/tab_beranda_view.h"
#include "support/find_child.h"

#include <QLabel>

using velto::test::currentTab;

namespace velto::test {
namespace {

// Compares the text on the home tab's cards with the counts held by the providers, first online
// and then after a restart. Both rounds go through waitForFigures(), because the registers fill in
// while the event loop runs.
class HomeRealPathTest : public RealPathFixture
{
protected:
    // The figure of a card as shown.
    QString figure(const QString &card)
    {
        // A missing tab, card or label yields an empty string, so the comparison fails instead of
        // dereferencing null.
        auto *tab = qobject_cast<TabBerandaView *>(currentTab(mainWindow()));
        QWidget *box = tab ? tab->findChild<QWidget *>(card) : nullptr;
        QLabel *value = box ? box->findChild<QLabel *>(QStringLiteral("statValue")) : nullptr;
        return value ? value->text() : QString();
    }

    // Needs at least one student, letter and class: an empty register runs into the 30-second
    // limit and returns false.
    bool waitForFigures()
    {
        StudentProvider &students = scope->get<StudentProvider>();
        LetterProvider &letters = scope->get<LetterProvider>();
        AcademicProvider &academic = scope->get<AcademicProvider>();
        const bool loaded = waitUntil([&] {
            return students.totalCount() > 0 && !letters.letters().isEmpty() && !academic.classes().isEmpty()
                   && !academic.isLoading();
        }, 30000);
        // The wait watches the providers, not the labels, so the cards get a moment to catch up.
        spin(400);
        if (!loaded)
            ADD_FAILURE() << "students " << students.totalCount() << " letters " << letters.letters().size() << " classes "
                          << academic.classes().size();
        return loaded;
    }
};

TEST_F(HomeRealPathTest, SignInSyncTheHomeTabThenWithoutTheServer)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    // A fatal assertion inside a helper ends only that helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(qobject_cast<TabBerandaView *>(currentTab(mainWindow()))) << "the window opens on the home tab";
    ASSERT_TRUE(waitForFigures());
    // Kept as text across the restart. Offline cards are compared with these strings, not with
    // fresh provider counts, so rows lost locally would show up as a mismatch.
    const QString students = QString::number(scope->get<StudentProvider>().totalCount());
    const QString letters = QString::number(scope->get<LetterProvider>().totalLetters());
    EXPECT_EQ(figure(QStringLiteral("studentsCard")), students);
    EXPECT_EQ(figure(QStringLiteral("lettersCard")), letters);
    EXPECT_EQ(figure(QStringLiteral("classesCard")), QString::number(scope->get<AcademicProvider>().classes().size()));
    shot(QStringLiteral("home_real_online.png"));

    restartWithoutServer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(qobject_cast<TabBerandaView *>(currentTab(mainWindow())));
    ASSERT_TRUE(waitForFigures());
    EXPECT_EQ(figure(QStringLiteral("studentsCard")), students);
    EXPECT_EQ(figure(QStringLiteral("lettersCard")), letters);
    shot(QStringLiteral("home_real_offline.png"));
}

} // namespace
} // namespace velto::test
