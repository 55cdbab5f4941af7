// A screen reader's view of the program while it works: a walker that reads
// the whole accessibility tree the way an AT-SPI client does (one node at a
// time, by id, between the program's own events) runs through
// synchronisations and tab changes, and the tree follows a register that a
// search narrowed to nothing.

#include "signed_in_fixture.h"

#include "providers/academic_provider.h"
#include "support/ribbon_lookup.h"
#include "views/academic/class_list_model.h"
#include "views/layout/ribbon_tabs.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>

namespace velto::test {
namespace {

// Reads name, role, state and extents of one node per step and queues its
// children by id, as a client that keeps the ids it was given between its
// calls; a node gone meanwhile is skipped, as the bridge answers for it.
class TreeWalker : public QObject
{
public:
    TreeWalker()
    {
        connect(&m_timer, &QTimer::timeout, this, &TreeWalker::step);
        m_timer.start(0);
    }

    int walks() const { return m_walks; }
    int nodes() const { return m_nodes; }

private:
    void step()
    {
        for (int n = 0; n < 20; ++n) {
            if (m_pending.empty()) {
                ++m_walks;
                m_pending.push_back({QAccessible::uniqueId(QAccessible::queryAccessibleInterface(qApp)), 0});
            }
            const auto [id, depth] = m_pending.front();
            m_pending.pop_front();
            QAccessibleInterface *node = QAccessible::accessibleInterface(id);
            if (!node || !node->isValid())
                continue;
            ++m_nodes;
            (void)node->text(QAccessible::Name);
            (void)node->role();
            (void)node->state();
            (void)node->rect();
            (void)node->parent();
            if (depth > 60)
                continue;
            const int count = node->childCount();
            for (int i = 0; i < count; ++i)
                if (QAccessibleInterface *child = node->child(i))
                    m_pending.push_back({QAccessible::uniqueId(child), depth + 1});
        }
    }

    QTimer m_timer;
    std::deque<std::pair<QAccessible::Id, int>> m_pending;
    int m_walks = 0;
    int m_nodes = 0;
};

// The names of the rows' cells (table cells, list items) that the view's
// accessible interface lists now.
QStringList cellNames(QAbstractItemView *view)
{
    QStringList names;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    if (!iface)
        return names;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *cell = iface->child(i);
        if (cell && (cell->role() == QAccessible::Cell || cell->role() == QAccessible::ListItem))
            names << cell->text(QAccessible::Name);
    }
    return names;
}

// What a screen reader should read for the view's rows: each cell's
// accessible text, else its shown text, row by row.
QStringList heldNames(QAbstractItemView *view)
{
    QStringList names;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QString spoken = index.data(Qt::AccessibleTextRole).toString();
            names << (spoken.isEmpty() ? index.data(Qt::DisplayRole).toString() : spoken);
        }
    }
    return names;
}

// The shown views whose tree lists other rows than their model holds.
QStringList viewsOutOfStep(QWidget *root)
{
    QStringList out;
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        // A header is part of its table's tree, not a list of its own.
        if (!view->isVisible() || !view->model() || qobject_cast<QHeaderView *>(view))
            continue;
        const QStringList listed = cellNames(view);
        const QStringList held = heldNames(view);
        if (listed != held)
            out << QStringLiteral("%1 '%2': lists [%3], holds [%4]")
                       .arg(QString::fromLatin1(view->metaObject()->className()), view->objectName(),
                            listed.join(QStringLiteral(" | ")), held.join(QStringLiteral(" | ")));
    }
    return out;
}

class ScreenReaderTest : public SignedInFixture
{
protected:
    void SetUp() override
    {
        SignedInFixture::SetUp();
        // Run beside the accessibility bus, the bridge must really be on.
        if (qEnvironmentVariableIsSet("VELTO_EXPECT_ACCESSIBILITY_BRIDGE")) {
            ASSERT_TRUE(QAccessible::isActive()) << "Qt's AT-SPI bridge is on";
        }
    }
};

TEST_F(ScreenReaderTest, TheTreeIsWalkedThroughSynchronisationsAndTabChanges)
{
    TreeWalker walker;
    AppProvider &app = scope->get<AppProvider>();
    const RibbonTab tabs[] = {RibbonTab::Students, RibbonTab::Staff, RibbonTab::Academic, RibbonTab::Sync,
                              RibbonTab::Home,     RibbonTab::Letters, RibbonTab::Agenda};
    for (int round = 0; round < 3; ++round) {
        auto *quickSync = router->findChild<QToolButton *>(QStringLiteral("ribbonQuickSyncButton"));
        ASSERT_TRUE(quickSync);
        ASSERT_TRUE(waitUntil([&] { return quickSync->isEnabled(); }));
        quickSync->click();
        // Tabs change while the answers come in; each change deletes a screen.
        for (RibbonTab tab : tabs) {
            mainWindow()->selectTab(tab);
            spin(40);
        }
        ASSERT_TRUE(waitUntil([&] { return !app.isSyncing(); }, 30000)) << "round " << round;
        spin(100);
        // The pulls replaced the rows: the tree follows them (Qt follows
        // changes only while a reader is there).
        if (QAccessible::isActive()) {
            EXPECT_EQ(viewsOutOfStep(mainWindow()).join(QStringLiteral("; ")).toStdString(), "") << "round " << round;
        }
    }
    EXPECT_GT(walker.walks(), 3) << "the walker read the tree again and again (" << walker.nodes() << " nodes)";
}

// A register tab, its rows and the search field that narrows them.
struct NarrowedRegister
{
    RibbonTab tab;
    const char *view;
    const char *search;
};

TEST_F(ScreenReaderTest, ARegisterNarrowedToNothingListsNoOldRows)
{
    const NarrowedRegister registers[] = {
        {RibbonTab::Students, "studentsTable", "studentSearchField"},
        {RibbonTab::Staff, "staffTable", "staffSearchField"},
        {RibbonTab::Academic, "classGrid", "classSearchField"},
        {RibbonTab::Agenda, "agendaTable", "agendaSearchField"},
    };
    TreeWalker walker;
    for (const NarrowedRegister &r : registers) {
        SCOPED_TRACE(r.view);
        mainWindow()->selectTab(r.tab);
        flushDeletes();
        // A register may be built only when its first load has answered.
        QAbstractItemView *view = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (view = router->findChild<QAbstractItemView *>(QLatin1String(r.view))); }));
        ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() > 0; }));
        spin(200);
        const QStringList before = cellNames(view);
        ASSERT_FALSE(before.isEmpty());

        auto *search = router->findChild<QLineEdit *>(QLatin1String(r.search));
        ASSERT_TRUE(search);
        // Some registers search as the clerk types, others on Enter.
        QTest::keyClicks(search, QStringLiteral("zzzz-tidak-ada"));
        QTest::keyClick(search, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 0; }));
        spin(200);
        EXPECT_TRUE(cellNames(view).isEmpty()) << cellNames(view).join(QStringLiteral(", ")).toStdString();

        // Emptied as the clerk does it, by key.
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClick(search, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() > 0; }));
        spin(100);
        EXPECT_EQ(cellNames(view).size(), before.size());
        if (QAccessible::isActive()) {
            EXPECT_EQ(cellNames(view), heldNames(view));
        }
    }
}

// The ribbon's tab row as a screen reader finds it: a page tab list whose
// page tabs are named by their labels, the open one alone selected.
TEST_F(ScreenReaderTest, TheRibbonTabsArePageTabsWithTheOpenOneSelected)
{
    QWidget *row = router->findChild<QWidget *>(QStringLiteral("ribbonTabBar"));
    ASSERT_TRUE(row);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->role(), QAccessible::PageTabList);
    for (RibbonTab open : {RibbonTab::Home, RibbonTab::Academic, RibbonTab::Sync}) {
        mainWindow()->selectTab(open);
        flushDeletes();
        for (int i = 1; i < kTabCount; ++i) {
            const RibbonTab tab = ribbon_tabs::fromIndex(i);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(ribbonTab(router.get(), tab));
            SCOPED_TRACE(ribbon_tabs::labels().at(i).toStdString());
            EXPECT_EQ(iface->role(), QAccessible::PageTab);
            EXPECT_EQ(iface->text(QAccessible::Name), ribbon_tabs::labels().at(i));
            EXPECT_EQ(bool(iface->state().selected), tab == open);
            EXPECT_FALSE(iface->state().checked);
            EXPECT_FALSE(iface->state().invisible);
            EXPECT_EQ(iface->parent()->role(), QAccessible::PageTabList);
        }
    }
}

// A card grid: one list item per card, named by the whole card, showing
// while the card is in view.
TEST_F(ScreenReaderTest, EachCardOfAGridIsOneNamedItemThatShowsWhileInView)
{
    router->resize(1920, 1080);
    AcademicProvider &academic = scope->get<AcademicProvider>();
    academic.setClassViewMode(ClassViewMode::Grid);
    mainWindow()->selectTab(RibbonTab::Academic);
    flushDeletes();
    ASSERT_TRUE(waitUntil([&] { return !academic.isLoading(); }, 20000));
    const struct {
        AcademicSection section;
        const char *page; // the section's page button, if any
        const char *view;
    } grids[] = {
        {AcademicSection::Classes, nullptr, "classGrid"},
        {AcademicSection::Schedules, nullptr, "boardLessons"},
        {AcademicSection::Schedules, "subTab_periods", "periodSlots"},
        {AcademicSection::Schedules, "subTab_categories", "categoryCards"},
    };
    for (const auto &g : grids) {
        SCOPED_TRACE(g.view);
        academic.setActiveSection(g.section);
        spin(100);
        if (g.page) {
            auto *page = router->findChild<QPushButton *>(QLatin1String(g.page));
            ASSERT_TRUE(page);
            page->click();
        }
        QAbstractItemView *view = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            view = router->findChild<QAbstractItemView *>(QLatin1String(g.view));
            return view && view->isVisible() && view->model()->rowCount() > 0;
        }));
        spin(100);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(list);
        QList<QAccessibleInterface *> items;
        for (int i = 0; i < list->childCount(); ++i)
            if (QAccessibleInterface *child = list->child(i); child && child->role() == QAccessible::ListItem)
                items << child;
        ASSERT_EQ(items.size(), view->model()->rowCount()) << "one item per card";
        for (int row = 0; row < items.size(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QString name = items.at(row)->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty()) << row;
            const bool inView = view->viewport()->rect().intersects(view->visualRect(index));
            EXPECT_EQ(bool(items.at(row)->state().invisible), !inView) << name.toStdString();
        }
        if (QLatin1String(g.view) == QLatin1String("classGrid")) {
            const QString first = items.first()->text(QAccessible::Name);
            const ClassModel &c = academic.filteredClasses().first();
            EXPECT_EQ(first, view->model()->index(0, 0).data(Qt::AccessibleTextRole).toString());
            EXPECT_TRUE(first.startsWith(QStringLiteral("7A, Kelas 7, 2026/2027, %1 dari 32 siswa, wali ").arg(c.totalStudents)))
                << first.toStdString();
        }
    }
}

} // namespace
} // namespace velto::test
