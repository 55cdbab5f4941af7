#pragma once

// Refilling a picker from a holder's lists: the entries are replaced only
// when they differ from what it shows, so a refresh that brings the same
// entries keeps its open list and current entry. Blocking its signals and
// choosing the current entry stay with the caller.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class QComboBox;

namespace velto::combo_items {

// A label and the value kept with it.
using Entry = std::pair<QString, QVariant>;

// Returns whether the entries were replaced.
bool replace(QComboBox *combo, const QList<Entry> &entries);
// Entries that are their labels alone.
bool replace(QComboBox *combo, const QStringList &labels);

} // namespace velto::combo_items
