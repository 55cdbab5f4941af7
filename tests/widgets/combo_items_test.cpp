/*
 * Checks that replace fills a combo box and returns true when the entries differ from those it
 * holds, and returns false without touching the selection when they are equal.
 */
#include <gtest/gtest.h>

#include "widgets/combo_items.h"

#include <QComboBox>

namespace {

TEST(ComboItems, ReplacesTheEntriesOnlyWhenLabelOrValueDiffer)
{
    QComboBox combo;
    const QList<velto::combo_items::Entry> entries{{QStringLiteral("-- Semua --"), QVariant()},
                                                   {QStringLiteral("X IPA 1"), QVariant(qint64(7))}};
    EXPECT_TRUE(velto::combo_items::replace(&combo, entries));
    combo.setCurrentIndex(1);
    // Equal entries in a new call must leave index 1 selected; clearing and refilling the box
    // would lose that choice.
    EXPECT_FALSE(velto::combo_items::replace(&combo, entries));
    EXPECT_EQ(combo.currentIndex(), 1);

    // The same label with another value is another entry.
    const QList<velto::combo_items::Entry> moved{{QStringLiteral("-- Semua --"), QVariant()},
                                                 {QStringLiteral("X IPA 1"), QVariant(qint64(8))}};
    EXPECT_TRUE(velto::combo_items::replace(&combo, moved));
    EXPECT_EQ(combo.itemData(1).toLongLong(), 8);

    QComboBox labels;
    EXPECT_TRUE(velto::combo_items::replace(&labels, QStringList{QStringLiteral("Semua"), QStringLiteral("X")}));
    EXPECT_FALSE(velto::combo_items::replace(&labels, QStringList{QStringLiteral("Semua"), QStringLiteral("X")}));
    // A shorter list counts as a change even though its one entry equals the old first one; the
    // count of 1 shows that "X" was removed.
    EXPECT_TRUE(velto::combo_items::replace(&labels, QStringList{QStringLiteral("Semua")}));
    EXPECT_EQ(labels.count(), 1);
}

} // namespace
