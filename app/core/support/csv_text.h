#pragma once

// CSV files for the user: UTF-8 with a byte-order mark, a plain header line
// and every data value in double quotes. A value that a spreadsheet would
// run as a formula gets a leading apostrophe.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velto::csv_text {

// One value: quoted, inner double quotes doubled, formula starts guarded.
QString field(const QString &value);
// Already-formed fields joined by commas, ending with "\n".
QString line(const QStringList &fields);
// The whole file: BOM, the header line as given, then one line per row of
// already-formed fields.
QByteArray document(const QString &header, const QList<QStringList> &rows);

} // namespace velto::csv_text
