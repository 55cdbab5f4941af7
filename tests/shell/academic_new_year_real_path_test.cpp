// A clerk's year change on the real path: the sample school server as its
// own process, sign in, a new school year on the home tab, a class of that
// year on the academic tab, then the classes filtered by the new year.

#include "real_path_fixture.h"

#include "providers/academic_provider.h"
#include "views/academic/class_dialog.h"
#include "views/academic/tab_akademik_view.h"
#include "views/home/year_dialogs.h"
#include "support/find_child.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

using velto::test::currentTab;

namespace velto::test {
namespace {

// Drives the main window's widgets by object name and reads the outcome back from the class grid's
// model. The order is fixed: the year must be saved first, because the class dialog and the filter
// later pick it by its name. After each save the test waits for the dialog to go and then for
// AcademicProvider to stop loading, and only then looks at the next widget.
class AcademicNewYearRealPathTest : public RealPathFixture
{
protected:
    // Polls the top-level widgets for up to 5 seconds, since a dialog may appear some time after
    // the click. Type, object name and visibility must all match. The result is null on a timeout,
    // so callers assert it before use.
    template <typename T>
    T *openDialog(const QString &name)
    {
        T *found = nullptr;
        waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<T *>(w); d && d->objectName() == name && d->isVisible())
                    found = d;
            return found != nullptr;
        }, 5000);
        return found;
    }

    // Takes the first entry that begins with the given text. Without a match it records a
    // non-fatal failure and leaves the combo as it was, so the test runs on.
    static void choose(QComboBox *combo, const QString &startsWith)
    {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(startsWith)) {
                combo->setCurrentIndex(i);
                // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so
                // it is emitted here for slots that listen to it.
                Q_EMIT combo->activated(i);
                return;
            }
        }
        ADD_FAILURE() << "no choice " << startsWith.toStdString();
    }
};

TEST_F(AcademicNewYearRealPathTest, ANewYearAndItsClassAreFoundByTheYearFilter)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    // A fatal assertion inside a helper only leaves that helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    AcademicProvider &academic = scope->get<AcademicProvider>();

    // Home tab: "Tambah" opens the year dialog.
    mainWindow()->selectTab(RibbonTab::Home);
    flushDeletes();
    spin(200);
    auto *add = currentTab(mainWindow())->findChild<QPushButton *>(QStringLiteral("addYearButton"));
    ASSERT_TRUE(add);
    add->click();
    auto *yearDialog = openDialog<SchoolYearDialog>(QStringLiteral("schoolYearDialog"));
    ASSERT_TRUE(yearDialog);
    yearDialog->findChild<QLineEdit *>(QStringLiteral("yearNameField"))->setText(QStringLiteral("2027/2028"));
    // The dialog may be hidden or deleted once it closes. The guarded pointer turns null on
    // deletion, so the wait below never touches a dangling pointer.
    QPointer<QDialog> yearGuard(yearDialog);
    yearDialog->findChild<QPushButton *>(QStringLiteral("yearSaveButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return !yearGuard || !yearGuard->isVisible(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !academic.isLoading(); }, 20000));

    // Academic tab: a class of the new year with a grade and a homeroom teacher.
    mainWindow()->selectTab(RibbonTab::Academic);
    flushDeletes();
    spin(100);
    waitUntil([&] { return !academic.isLoading(); }, 20000);
    spin(200);
    // The result is read from classGrid at the end, so the grid view is chosen explicitly.
    academic.setClassViewMode(velto::ClassViewMode::Grid);
    currentTab(mainWindow())->findChild<QPushButton *>(QStringLiteral("addClassButton"))->click();
    auto *classDialog = openDialog<ClassDialog>(QStringLiteral("classDialog"));
    ASSERT_TRUE(classDialog);
    classDialog->findChild<QLineEdit *>(QStringLiteral("classNameField"))->setText(QStringLiteral("7Z"));
    // The separator is part of the prefix, so a text such as "70" or "7A" would not match.
    choose(classDialog->findChild<QComboBox *>(QStringLiteral("classGradeField")), QStringLiteral("7 - "));
    choose(classDialog->findChild<QComboBox *>(QStringLiteral("classYearField")), QStringLiteral("2027/2028"));
    auto *teacher = classDialog->findChild<QComboBox *>(QStringLiteral("classTeacherField"));
    // The teacher list may fill after the dialog opens; choosing before a second entry arrives
    // could miss the name.
    ASSERT_TRUE(waitUntil([&] { return teacher->count() > 1; }, 10000));
    choose(teacher, QStringLiteral("Dewi Lestari"));
    shot(QStringLiteral("real_new_year_class_dialog.png"), classDialog);
    QPointer<QDialog> classGuard(classDialog);
    classDialog->findChild<QPushButton *>(QStringLiteral("classSaveButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return !classGuard || !classGuard->isVisible(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !academic.isLoading(); }, 20000));
    spin(200);

    // The filter offers the new year; the class is found under it.
    auto *filter = currentTab(mainWindow())->findChild<QComboBox *>(QStringLiteral("classYearFilter"));
    ASSERT_TRUE(filter);
    choose(filter, QStringLiteral("2027/2028"));
    spin(200);
    auto *grid = currentTab(mainWindow())->findChild<QListView *>(QStringLiteral("classGrid"));
    ASSERT_TRUE(grid);
    // Exactly one row shows that the filter left out the classes of other years, and makes the
    // index below valid.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QModelIndex card = grid->model()->index(0, 0);
    EXPECT_EQ(card.data().toString(), "7Z");
    // The accessible text joins name, grade, year and homeroom teacher, so it shows that the
    // choices made in the dialog reached the saved class.
    const QString said = card.data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(said.startsWith("7Z, Kelas 7, 2027/2028, ")) << said.toStdString();
    EXPECT_TRUE(said.contains(", wali Dewi Lestari, S.Si., ")) << said.toStdString();
    shot(QStringLiteral("real_new_year_filtered.png"));
}

} // namespace
} // namespace velto::test
