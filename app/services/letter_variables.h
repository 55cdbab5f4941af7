#pragma once

// The letter variables offered as chips, by group. The tags are written in
// double braces and lower case, as they are inserted into a letter text.

#include <QString>
#include <QStringList>

namespace velto::letter_variables {

// The tags of a chip group; "Semua" and any unknown group give the twelve
// most used ones.
QStringList tagsOfGroup(const QString &group);

} // namespace velto::letter_variables
