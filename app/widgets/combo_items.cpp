/*
 * Compares a combo box with the wanted entries, by label and value or by label alone, and rebuilds
 * it only at a difference in count, order or content.
 */
#include "widgets/combo_items.h"

#include <QComboBox>

namespace velto::combo_items {

bool replace(QComboBox *combo, const QList<Entry> &entries)
{
    bool same = combo->count() == entries.size();
    // Equal counts are checked first, so both indexes stay in range.
    for (int i = 0; same && i < entries.size(); ++i)
        same = combo->itemText(i) == entries.at(i).first && combo->itemData(i) == entries.at(i).second;
    if (same)
        return false;
    // This also drops the current entry.
    combo->clear();
    for (const auto &[label, value] : entries)
        combo->addItem(label, value);
    return true;
}

bool replace(QComboBox *combo, const QStringList &labels)
{
    bool same = combo->count() == labels.size();
    for (int i = 0; same && i < labels.size(); ++i)
        same = combo->itemText(i) == labels.at(i);
    if (same)
        return false;
    combo->clear();
    combo->addItems(labels);
    return true;
}

} // namespace velto::combo_items
