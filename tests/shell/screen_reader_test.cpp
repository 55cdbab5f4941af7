// A screen reader's view of the program while it works: a walker that reads
// the whole accessibility tree the way an AT-SPI client does (one node at a
// time, by id, between the program's own events) runs through
// synchronisations and tab changes, and the tree follows a register that a
// search narrowed to nothing.

#include "signed_in_fixture.h"

#include "support/ribbon_lookup.h"

#include <QAccessible>
#include <QTableView>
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

// The names of the cells the table's accessible interface lists now.
QStringList cellNames(QTableView *table)
{
    QStringList names;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(table);
    if (!iface)
        return names;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *cell = iface->child(i);
        if (cell && cell->role() == QAccessible::Cell)
            names << cell->text(QAccessible::Name);
    }
    return names;
}

class ScreenReaderTest : public SignedInFixture
{
protected:
    void SetUp() override
    {
        SignedInFixture::SetUp();
        // Run beside the accessibility bus, the bridge must really be on.
        if (qEnvironmentVariableIsSet("VELTO_EXPECT_ACCESSIBILITY_BRIDGE"))
            ASSERT_TRUE(QAccessible::isActive()) << "Qt's AT-SPI bridge is on";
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
    }
    EXPECT_GT(walker.walks(), 3) << "the walker read the tree again and again (" << walker.nodes() << " nodes)";
}

TEST_F(ScreenReaderTest, ARegisterNarrowedToNothingListsNoOldRows)
{
    TreeWalker walker;
    mainWindow()->selectTab(RibbonTab::Students);
    flushDeletes();
    auto *table = router->findChild<QTableView *>(QStringLiteral("studentsTable"));
    ASSERT_TRUE(table);
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() > 0; }));
    spin(200);
    const QStringList before = cellNames(table);
    ASSERT_FALSE(before.isEmpty());

    auto *search = router->findChild<QLineEdit *>(QStringLiteral("studentSearchField"));
    ASSERT_TRUE(search);
    QTest::keyClicks(search, QStringLiteral("zzzz-tidak-ada"));
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == 0; }));
    spin(200);
    EXPECT_TRUE(cellNames(table).isEmpty()) << cellNames(table).join(QStringLiteral(", ")).toStdString();

    search->clear();
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() > 0; }));
    spin(100);
    EXPECT_EQ(cellNames(table).size(), before.size());
}

} // namespace
} // namespace velto::test
