// The letters tab as a clerk reaches it: the sample school server as its own
// process, sign in, the synchronisation, the tab with the synchronised
// records; then the program started again with the server gone.

#include "real_path_fixture.h"

#include "providers/letter_provider.h"
#include "views/letters/tab_persuratan_view.h"
#include "views/letters/letter_fields.h"
#include "support/find_child.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using velto::test::currentTab;

#include <QComboBox>

namespace velto::test {
namespace {

class LettersRealPathTest : public RealPathFixture
{
protected:
    TabPersuratanView *openLettersTab()
    {
        OfficeRibbonScaffold *main = mainWindow();
        main->selectTab(RibbonTab::Letters);
        flushDeletes();
        auto *tab = qobject_cast<TabPersuratanView *>(currentTab(main));
        EXPECT_TRUE(tab);
        if (tab) {
            EXPECT_TRUE(waitUntil([&] { return letterRegistersLoaded(tab); }));
        }
        spin(300);
        return tab;
    }

    // What a picker offers, as the clerk reads it.
    static QStringList items(TabPersuratanView *tab, const char *picker)
    {
        QStringList texts;
        auto *box = tab->findChild<QComboBox *>(QString::fromLatin1(picker));
        for (int i = 0; box && i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // The picker and the card of the synchronised student in view.
    void screenshot(const QString &name)
    {
        if (auto *tab = qobject_cast<TabPersuratanView *>(currentTab(mainWindow()))) {
            auto *panel = tab->findChild<QWidget *>(QStringLiteral("letterLeftPanel"));
            auto *card = tab->findChild<QWidget *>(QStringLiteral("studentCard"));
            if (auto *scroll = panel ? panel->findChild<QScrollArea *>() : nullptr; scroll && card)
                scroll->ensureWidgetVisible(card, 0, 20);
        }
        shot(name);
    }
};

TEST_F(LettersRealPathTest, SignInSyncOpenTheTabThenWithoutTheServer)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    ASSERT_FALSE(HasFatalFailure());

    TabPersuratanView *tab = openLettersTab();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(items(tab, "studentPicker").isEmpty()) << "the synchronised students";
    // The staff part is made when its target is chosen; then back to the students.
    QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("targetGuru")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return letterRegistersLoaded(tab); }));
    EXPECT_FALSE(items(tab, "employeePicker").isEmpty()) << "the synchronised staff";
    QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("targetSiswa")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !scope->get<LetterProvider>().templates().isEmpty(); }));
    const QString firstStudent = items(tab, "studentPicker").value(0);
    spin(300);
    screenshot(QStringLiteral("real_online.png"));

    // The program again, with the server stopped: the local records remain.
    restartWithoutServer();
    ASSERT_FALSE(HasFatalFailure());
    tab = openLettersTab();
    ASSERT_TRUE(tab);
    ASSERT_FALSE(items(tab, "studentPicker").isEmpty());
    EXPECT_EQ(items(tab, "studentPicker").first(), firstStudent);
    EXPECT_TRUE(waitUntil([&] { return !scope->get<LetterProvider>().templates().isEmpty(); }));
    spin(500);
    screenshot(QStringLiteral("real_offline.png"));
}

} // namespace
} // namespace velto::test
