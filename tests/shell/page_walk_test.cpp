// Every section, sub-page and dialog of the signed-in main window with the
// sample school, read at the smallest window (1050 x 700) and at 1920 x 1080:
// every control has a name a screen reader can say, and no widget is cut by
// its parent, lies on a sibling or squeezes its text. The tab walk of the
// layout test sees each tab's first page only.

#include "signed_in_fixture.h"

#include "providers/academic_provider.h"
#include "support/accessibility.h"
#include "support/find_child.h"
#include "support/geometry_check.h"
#include "views/layout/ribbon_tabs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>

#include <functional>

namespace velto::test {
namespace {

// Opens the pages and dialogs of a table one after another, through tab switches, clicks and keys
// on list rows, and inspects the widget each entry returns. A dialog is recognised by comparison:
// the visible dialogs are noted, the opening step runs, and the first visible top-level dialog
// outside that list is the new one, or null while there is none. Dialogs are closed after each
// entry, so the next starts from the main window. The whole table runs once for each window size.
QDialog *newestDialog(const QList<QDialog *> &before)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && !before.contains(d))
            return d;
    return nullptr;
}

// Searches the top-level windows, where a dialog is listed even when it has a parent widget;
// hidden dialogs are left out.
QList<QDialog *> shownDialogs()
{
    QList<QDialog *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            out << d;
    return out;
}

class PageWalkTest : public SignedInFixture
{
protected:
    // Switches only when another tab is open, so a call for the open tab keeps its sub-page. The
    // returned screen lives until the next switch.
    QWidget *tab(RibbonTab which)
    {
        if (mainWindow()->selectedTab() != which) {
            mainWindow()->selectTab(which);
            flushDeletes();
        }
        spin(100);
        return currentTab(mainWindow());
    }

    // Waits for a running load before choosing the section, then clicks the sub-tab, whose button
    // belongs to that section's page. It returns the whole window so the ribbon is inspected too.
    // An empty subTab clicks nothing.
    QWidget *academic(velto::AcademicSection section, const QString &subTab = {})
    {
        tab(RibbonTab::Academic);
        AcademicProvider &provider = scope->get<AcademicProvider>();
        waitUntil([&] { return !provider.isLoading(); }, 20000);
        provider.setActiveSection(section);
        spin(150);
        if (!subTab.isEmpty())
            click(QStringLiteral("subTab_") + subTab);
        return mainWindow();
    }

    // Clicks the shown button `name` of the current tab.
    void click(const QString &name)
    {
        for (auto *b : currentTab(mainWindow())->findChildren<QAbstractButton *>(name))
            if (b->isVisible()) {
                b->click();
                spin(150);
                // Stops here, since the click may have rebuilt the page and destroyed the other
                // buttons of the list.
                return;
            }
        ADD_FAILURE() << "no shown button " << name.toStdString();
    }

    // The dialog `step` opens.
    QDialog *dialogOf(const std::function<void()> &step)
    {
        const QList<QDialog *> before = shownDialogs();
        step();
        QDialog *d = nullptr;
        // d is set inside the waiting condition and stays null if no dialog appears in time; the
        // test's ASSERT_TRUE(root) reports that. A step has to return with its dialog open, as the
        // wait begins only afterwards.
        waitUntil([&] { return (d = newestDialog(before)) != nullptr; });
        return d;
    }

    // A key on the first row of the list `name` of the current tab.
    void keyOnFirstRow(const char *name, Qt::Key key)
    {
        auto *list = currentTab(mainWindow())->findChild<QAbstractItemView *>(QString::fromUtf8(name));
        ASSERT_TRUE(list) << name;
        // The rows may arrive after the list shows. In an empty model index(0, 0) is invalid and
        // the key would have no row to act on.
        ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() > 0; })) << name;
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, key);
    }

    // Dialogs are rejected rather than accepted, so the delete question is answered with no and
    // the student stays for the second size.
    void closeDialogs()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        for (QDialog *d : shownDialogs())
            d->reject();
        spin(20);
        flushDeletes();
    }
};

TEST_F(PageWalkTest, EverySectionSubPageAndDialogNamesItsControlsAndReadsAtBothSizes)
{
    struct Page
    {
        const char *name;
        std::function<QWidget *()> open;
    };
    // Page entries use the comma operator to run their steps and hand back the main window; dialog
    // entries return the dialog itself. The register entries stand before the attendance entries
    // of their tab, because tab() would otherwise keep the attendance page open.
    const Page pages[] = {
        {"students: register", [&] { return tab(RibbonTab::Students), mainWindow(); }},
        {"students: attendance", [&] { return tab(RibbonTab::Students), click("presensiSiswaPill"), mainWindow(); }},
        {"staff: register", [&] { return tab(RibbonTab::Staff), mainWindow(); }},
        {"staff: attendance", [&] { return tab(RibbonTab::Staff), click("staffPresencePill"), mainWindow(); }},
        {"academic: classes", [&] { return academic(velto::AcademicSection::Classes); }},
        {"academic: lessons", [&] { return academic(velto::AcademicSection::Schedules, QStringLiteral("schedules")); }},
        {"academic: lesson slots", [&] { return academic(velto::AcademicSection::Schedules, QStringLiteral("periods")); }},
        {"academic: categories", [&] { return academic(velto::AcademicSection::Schedules, QStringLiteral("categories")); }},
        {"academic: subjects", [&] { return academic(velto::AcademicSection::Subjects); }},
        {"academic: promotion", [&] { return academic(velto::AcademicSection::Promotion); }},
        {"settings: identity", [&] { return tab(RibbonTab::Settings), click("settingsSubTab0"), mainWindow(); }},
        {"settings: integration", [&] { return tab(RibbonTab::Settings), click("settingsSubTab1"), mainWindow(); }},
        {"student detail", [&] {
             tab(RibbonTab::Students);
             return dialogOf([&] { keyOnFirstRow("studentsTable", Qt::Key_Return); });
         }},
        {"student form", [&] {
             tab(RibbonTab::Students);
             return dialogOf([&] { keyOnFirstRow("studentsTable", Qt::Key_F2); });
         }},
        {"delete question", [&] {
             tab(RibbonTab::Students);
             return dialogOf([&] { keyOnFirstRow("studentsTable", Qt::Key_Delete); });
         }},
        {"employee form", [&] {
             tab(RibbonTab::Staff);
             return dialogOf([&] { keyOnFirstRow("staffTable", Qt::Key_F2); });
         }},
        {"class form", [&] {
             academic(velto::AcademicSection::Classes);
             return dialogOf([&] { keyOnFirstRow("classGrid", Qt::Key_Return); });
         }},
        {"lesson form", [&] {
             academic(velto::AcademicSection::Schedules, QStringLiteral("schedules"));
             return dialogOf([&] { keyOnFirstRow("boardLessons", Qt::Key_Return); });
         }},
        {"lesson slot form", [&] {
             academic(velto::AcademicSection::Schedules, QStringLiteral("periods"));
             // Lesson slots and categories share this button name; the sub-tab chosen before
             // decides which form opens.
             return dialogOf([&] { click("schedulesAddButton"); });
         }},
        {"category form", [&] {
             academic(velto::AcademicSection::Schedules, QStringLiteral("categories"));
             return dialogOf([&] { click("schedulesAddButton"); });
         }},
        {"subject teachers", [&] {
             academic(velto::AcademicSection::Subjects);
             return dialogOf([&] { keyOnFirstRow("subjectsTable", Qt::Key_Return); });
         }},
        {"subject distribution", [&] {
             academic(velto::AcademicSection::Subjects);
             return dialogOf([&] { click("subjectsDistributionButton"); });
         }},
        {"image address", [&] {
             tab(RibbonTab::Settings);
             click("settingsSubTab0");
             return dialogOf([&] { click("imageBoxLinkButton"); });
         }},
    };
    for (const QSize &size : {QSize(1050, 700), QSize(1920, 1080)}) {
        router->resize(size);
        spin(100);
        const std::string at = QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height()).toStdString();
        for (const Page &page : pages) {
            SCOPED_TRACE(page.name + at);
            QWidget *root = page.open();
            // A page that did not open ends the whole walk, while the two checks below let it go
            // on and collect findings from later pages.
            ASSERT_TRUE(root);
            // Several short turns, because one layout pass can queue another.
            for (int i = 0; i < 5; ++i)
                spin(20);
            EXPECT_TRUE(unnamedControls(root).isEmpty()) << unnamedControls(root).join(QStringLiteral("\n  ")).toStdString();
            EXPECT_TRUE(layoutProblems(root).isEmpty()) << layoutProblems(root).join(QStringLiteral("\n  ")).toStdString();
            // Taken before closeDialogs, while a dialog still exists. Runs of other characters
            // become one underscore: "academic: lesson slots" at width 1050 is saved as
            // academic_lesson_slots_1050.png.
            if (const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR"); !dir.isEmpty())
                root->grab().save(QDir(QString::fromUtf8(dir))
                                      .filePath(QString::fromUtf8(page.name).replace(QRegularExpression("[^a-z]+"), "_")
                                                + QStringLiteral("_%1.png").arg(size.width())));
            closeDialogs();
        }
    }
}

} // namespace
} // namespace velto::test
