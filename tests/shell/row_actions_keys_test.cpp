// Every register's row actions reached by a key pressed on its list, in the
// signed-in main window with the sample school: the same keys do the same
// kind of thing on every tab.

#include "signed_in_fixture.h"

#include "providers/academic_provider.h"
#include "support/find_child.h"
#include "views/layout/ribbon_tabs.h"
#include "widgets/confirmation_dialog.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include <functional>

namespace velto::test {
namespace {

// A table of cases drives a single loop: each case opens a register, names a key and tells how to
// see that the row action ran. The loop makes the first row current, checks that the action has
// left no sign yet, sends the key, waits for the sign and then clears away dialogs and popups.
// Signs are read from the top-level widgets, the active popup or the fake server's request log.
// The cases share one signed-in window and one server, and the log is not cleared between them, so
// the check before the key also catches leftovers of an earlier case.
QDialog *shownDialog(const QString &name)
{
    // Hidden dialogs are passed over, since a closed one can stay among the top-level widgets
    // until it is deleted. An empty name matches any visible dialog, which closeEverything()
    // relies on.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && (name.isEmpty() || d->objectName() == name))
            return d;
    return nullptr;
}

// Goes by type, not object name, so one check serves every register that asks first. It only sees
// the question; no case answers yes, so those rows stay.
bool confirmationShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<ConfirmationDialog *>(w) && w->isVisible())
            return true;
    return false;
}

class RowActionKeysTest : public SignedInFixture
{
protected:
    // A tab change leaves the old screen to deleteLater(). Running the deletions here keeps its
    // widgets from being found, and the tab is fetched only after the spin. The pointer is good
    // until the next tab change.
    QWidget *openTab(RibbonTab tab)
    {
        mainWindow()->selectTab(tab);
        flushDeletes();
        spin(100);
        return currentTab(mainWindow());
    }

    QWidget *openAcademic(velto::AcademicSection section)
    {
        openTab(RibbonTab::Academic);
        AcademicProvider &academic = scope->get<AcademicProvider>();
        // The section is chosen only after loading has ended. A timeout is not reported here; it
        // shows later as a missing or empty list.
        waitUntil([&] { return !academic.isLoading(); }, 20000);
        academic.setActiveSection(section);
        spin(200);
        return currentTab(mainWindow());
    }

    // Dialogs can be stacked, as when the distribution opens a subject's teachers, so the loop
    // looks again after each reject(). It ends only when no dialog is visible, so each must hide
    // when rejected.
    void closeEverything()
    {
        // A menu is no QDialog, so the loop below would not find it.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        while (QDialog *d = shownDialog(QString()))
            d->reject();
        spin(20);
        flushDeletes();
    }
};

TEST_F(RowActionKeysTest, EachRegistersKeysRunItsRowActions)
{
    // Opening and checking are functions because the lists do not exist while the table is built.
    struct Case
    {
        const char *name;
        // Opens the register; answers the list the keys go to.
        std::function<QAbstractItemView *()> open;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Whether the action ran.
        std::function<bool()> ran;
    };
    // A null root gives a null view, so a tab that fails to open ends in the loop's assertion
    // instead of a crash.
    const auto view = [](QWidget *root, const char *name) {
        return root ? root->findChild<QAbstractItemView *>(QString::fromUtf8(name)) : nullptr;
    };
    const auto dialogNamed = [](const char *name) { return [name] { return shownDialog(QString::fromUtf8(name)) != nullptr; }; };
    // The count must match exactly, and QMenu::actions() includes separators: adding a row action
    // to a register means changing its number below.
    const auto menuOf = [](int entries) {
        return [entries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->objectName() == QLatin1String("rowActionsMenu") && menu->actions().size() == entries;
        };
    };
    // Gets to the inner list through the same Enter that the subjects case tests, so the key under
    // test goes to the dialog and not to the register.
    const auto subjectTeachers = [&]() -> QAbstractItemView * {
        QAbstractItemView *subjects = view(openAcademic(velto::AcademicSection::Subjects), "subjectsTable");
        if (!subjects)
            return nullptr;
        subjects->setFocus();
        subjects->setCurrentIndex(subjects->model()->index(0, 0));
        QTest::keyClick(subjects, Qt::Key_Return);
        QDialog *d = nullptr;
        waitUntil([&] { return (d = shownDialog(QStringLiteral("subjectTeacherDialog"))) != nullptr; });
        auto *list = d ? d->findChild<QAbstractItemView *>(QStringLiteral("assignmentList")) : nullptr;
        // The list is returned even when this wait times out; the loop waits for its rows again
        // and reports the failure.
        waitUntil([&] { return list && list->isVisible() && list->model()->rowCount() > 0; });
        return list;
    };
    // Delete works in two ways: students, agenda, lessons and subjects ask first, while lesson
    // slots and a subject's teachers send the DELETE request on the key alone.
    const Case cases[] = {
        {"students, Enter: the detail", [&] { return view(openTab(RibbonTab::Students), "studentsTable"); },
         Qt::Key_Return, Qt::NoModifier, dialogNamed("studentDetailDialog")},
        {"students, Delete: asks first", [&] { return view(openTab(RibbonTab::Students), "studentsTable"); },
         Qt::Key_Delete, Qt::NoModifier, confirmationShown},
        {"staff, F2: the form", [&] { return view(openTab(RibbonTab::Staff), "staffTable"); }, Qt::Key_F2,
         Qt::NoModifier, dialogNamed("employeeFormDialog")},
        {"staff, menu key: four actions", [&] { return view(openTab(RibbonTab::Staff), "staffTable"); }, Qt::Key_Menu,
         Qt::NoModifier, menuOf(4)},
        {"agenda, Delete: asks first", [&] { return view(openTab(RibbonTab::Agenda), "agendaTable"); }, Qt::Key_Delete,
         Qt::NoModifier, confirmationShown},
        {"agenda, Shift+F10: three actions", [&] { return view(openTab(RibbonTab::Agenda), "agendaTable"); },
         Qt::Key_F10, Qt::ShiftModifier, menuOf(3)},
        {"class cards, Enter: the class", [&] { return view(openAcademic(velto::AcademicSection::Classes), "classGrid"); },
         Qt::Key_Return, Qt::NoModifier, dialogNamed("classDialog")},
        {"lessons, F2: the lesson", [&] { return view(openAcademic(velto::AcademicSection::Schedules), "boardLessons"); },
         Qt::Key_F2, Qt::NoModifier, dialogNamed("lessonDialog")},
        {"lessons, Delete: asks first", [&] { return view(openAcademic(velto::AcademicSection::Schedules), "boardLessons"); },
         Qt::Key_Delete, Qt::NoModifier, confirmationShown},
        {"subjects, Enter: the teachers", [&] { return view(openAcademic(velto::AcademicSection::Subjects), "subjectsTable"); },
         Qt::Key_Return, Qt::NoModifier, dialogNamed("subjectTeacherDialog")},
        {"subjects, Delete: asks first", [&] { return view(openAcademic(velto::AcademicSection::Subjects), "subjectsTable"); },
         Qt::Key_Delete, Qt::NoModifier, confirmationShown},
        {"lesson slots, Delete: removes the slot",
         [&]() -> QAbstractItemView * {
             QWidget *tab = openAcademic(velto::AcademicSection::Schedules);
             if (auto *pages = tab ? tab->findChild<QPushButton *>(QStringLiteral("subTab_periods")) : nullptr)
                 pages->click();
             spin(100);
             return view(tab, "periodSlots");
         },
         Qt::Key_Delete, Qt::NoModifier,
         [&] { return server.count(QStringLiteral("DELETE"), QStringLiteral("/schedule-periods/1")) == 1; }},
        {"a subject's teachers, Delete: removes the assignment", subjectTeachers, Qt::Key_Delete, Qt::NoModifier,
         [&] {
             // Matches by prefix because the case does not fix the id of the first assignment,
             // unlike the slot case, which expects id 1.
             for (const auto &r : server.requests())
                 if (r.method == QLatin1String("DELETE") && r.path.startsWith(QLatin1String("/subject-teachers/")))
                     return true;
             return false;
         }},
        {"the distribution, Enter: the subject's teachers",
         [&]() -> QAbstractItemView * {
             QWidget *tab = openAcademic(velto::AcademicSection::Subjects);
             auto *button = tab ? tab->findChild<QPushButton *>(QStringLiteral("subjectsDistributionButton")) : nullptr;
             if (!button)
                 return nullptr;
             button->click();
             QDialog *d = nullptr;
             waitUntil([&] { return (d = shownDialog(QStringLiteral("subjectDistributionDialog"))) != nullptr; });
             return d ? d->findChild<QAbstractItemView *>(QStringLiteral("distributionList")) : nullptr;
         },
         Qt::Key_Return, Qt::NoModifier, dialogNamed("subjectTeacherDialog")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractItemView *list = c.open();
        ASSERT_TRUE(list);
        // findChild() also returns hidden views, and index(0, 0) is valid only once the model has
        // a row.
        ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() > 0; }));
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        // Without this a leftover dialog or request would pass for the key's work. For the slot
        // case the count must be 0 here and 1 after the key.
        EXPECT_FALSE(c.ran()) << "not before the key";
        QTest::keyClick(list, c.key, c.modifiers);
        // A failure here does not stop the test, so the clean-up still runs and the remaining
        // cases are tried.
        EXPECT_TRUE(waitUntil(c.ran));
        closeEverything();
    }
}

} // namespace
} // namespace velto::test
