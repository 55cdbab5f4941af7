#pragma once

// File names built from data (a class, a school, a recipient): one cleaner
// for every document the program writes.

#include <QChar>
#include <QString>

namespace velto::file_names {

// Bidirectional controls (embeddings, overrides, isolates and the marks)
// can make a name show in another order than it is: "Surat<U+202E>fdp.exe".
bool isBidiControl(QChar c);

// Path separators, the characters Windows forbids, control characters and
// bidirectional controls become `replacement`, as do leading dots, so the
// name can never leave its folder or show as something else.
QString cleanPart(QString text, QChar replacement = QLatin1Char('-'));

} // namespace velto::file_names
