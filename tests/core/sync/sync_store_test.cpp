#include <gtest/gtest.h>

#include "core/database/tables.h"
#include "core/sync/sync_store.h"
#include "support/await.h"
#include "support/sync_fixtures.h"

using namespace velto;
using velto::test::await;
using velto::test::localStudent;

namespace {

class PendingRowsTest : public velto::test::SyncServerTest
{
};

} // namespace

// Only rows marked pending are sent, oldest first; synced and failed ones
// (and another table's pending rows) stay out of both the list and the count.
TEST_F(PendingRowsTest, ListsAndCountsOnlyPendingRowsOfTheTableOldestFirst)
{
    insertRow(tables::students, localStudent("Budi"));
    insertRow(tables::students, localStudent("Citra", 7, "synced"));
    insertRow(tables::students, localStudent("Dewi", 8, "failed"));
    insertRow(tables::students, localStudent("Eka", 9));
    insertRow(tables::correspondence, velto::test::localLetter("surat-1"));

    const Rows pending = await(sync_store::pendingRows(db(), tables::students));
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending.at(0).value("name").toString(), "Budi");
    EXPECT_EQ(pending.at(1).value("name").toString(), "Eka");
    EXPECT_EQ(await(sync_store::pendingCount(db(), tables::students)), 2);
    EXPECT_EQ(await(sync_store::pendingCount(db(), tables::correspondence)), 1);
    EXPECT_EQ(await(sync_store::pendingCount(db(), tables::employees)), 0);
}
